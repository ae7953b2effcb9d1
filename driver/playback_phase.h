// Live playback of the built-in song with its status line: from the start of the device to the
// freed song.
#pragma once

#include "include/korvex/korvex.h"

// Plays `song` on the sound device and shows the status line until Escape or the song-time
// limit, prints the final newline and frees the song. On a terminal the status loop is the
// piece's own: it prints a line on every pass. Elsewhere it prints a line only when it differs
// from the last one. When the device cannot be opened, the reason goes to standard error once;
// the loop then runs on (showing the start) until Escape, unless no key can ever come: then the
// run ends there. Returns the exit code: 0, or 1 for that last case.
int playback_phase_run(korvex_song* song, double limit_seconds);
