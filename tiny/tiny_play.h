// The performance of korvex-tiny and of the players that --pack fills: live with the canonical
// status line until Escape or the performance's end, or, with KORVEX_PCM_OUT=FILE in the
// environment, as raw 16-bit stereo PCM into FILE as fast as it can be made.
#pragma once

#include "korvex/korvex.h"

// KORVEX_PCM_OUT's file, or nullptr for live play; read once, before anything is shown.
const char* tiny_pcm_path();
// Prints a "+" for a filled sample (a korvex_builtin_callbacks member; `user` is the FILE*).
void tiny_print_filled_sample(int instrument, int sample, void* user);
// Plays `song` as korvex plays its own song: the exit code (0; 1 when no device opens and no
// key could end the wait; 2 when the PCM file cannot be written).
int tiny_play(korvex_song* song, const char* pcm_path);
