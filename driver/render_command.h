// korvex --render: the performance rendered offline into a 16-bit stereo WAV file.
#pragma once

#include <string>

#include "include/korvex/korvex.h"

struct WavWriter;

// Opens the output WAV before any work, so that a path that cannot take it fails at once; until
// the render ends, a signal that ends the program removes the unfinished file.
bool render_command_open(WavWriter& wav, const std::string& path, std::string& error);

// Gives up an opened output (the song could not be loaded).
void render_command_abandon(WavWriter& wav);

// Renders `song` from its start block by block, exactly as the device would play it, until
// and including the first block whose song time passes `limit_seconds` or, with
// `stop_at_song_end`, in which the song ends, into `wav`; completes the file or removes it, and
// frees the song. Progress goes to standard error. False with a one-line `error` when the file
// cannot be written.
bool render_command_run(korvex_song* song, WavWriter& wav, double limit_seconds,
                        bool stop_at_song_end, std::string& error);

// The smallest song time in milliseconds at which the status line's test passes the limit.
int32_t render_limit_ms(double limit_seconds);
