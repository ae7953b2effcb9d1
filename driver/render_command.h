// korvex --render: the performance rendered offline into a 16-bit stereo WAV file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/wav_file.h"
#include "face/render_limits.h"
#include "korvex/korvex.h"

// True unless the output is one of the input modules: the same file (device and inode) through
// any name, hard link or symlink; "-" is standard output as it is set up, and as an input
// standard input when it is a regular file. Otherwise false with a one-line `error`. Inputs
// that do not exist are left to the loader. Checked before any work.
bool render_output_distinct(const std::string& output_path,
                            const std::vector<std::string>& input_paths, std::string& error);

// Opens the output WAV before any work, so that a path that cannot take it fails at once; the
// unfinished file never outlives the program (see output_file.h). A device, FIFO or "-"
// (standard output) is written straight into; opening a FIFO waits for its reader.
// The file's header gives `rate` frames a second.
bool render_command_open(WavWriter& wav, const std::string& path, int rate, std::string& error);

// Gives up an opened output (the song could not be loaded).
void render_command_abandon(WavWriter& wav);

// Renders a performance of `song` with `options` from its start block by block, exactly as the
// device would play it, until and including the block with which it is over, into `wav`, with
// the channels of `muted` (bit c: channel c + 1) silent;
// completes the file or removes it, and frees the song. Progress goes to standard error. False
// with a one-line `error` when the file cannot be written.
bool render_command_run(korvex_song* song, WavWriter& wav, const korvex_player_options& options,
                        uint32_t muted, std::string& error);
