// Live playback with the status line: from the start of the device to the freed song.
#pragma once

#include "include/korvex/korvex.h"

// Plays `song` on the sound device (a device that cannot be opened is reported once on standard
// error and the status loop runs all the same), shows the status line until Escape, the
// song-time limit or, with `stop_at_song_end`, the song's end, prints the final newline and
// frees the song.
void playback_phase_run(korvex_song* song, double limit_seconds, bool stop_at_song_end);
