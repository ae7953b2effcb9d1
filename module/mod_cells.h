// A MOD pattern cell in the song model's terms: the period as a note, the sample number as an
// instrument, the effect as the XM effect that means the same.
#pragma once

#include <cstdint>

#include "module/song.h"

// The note (1..96) whose period at finetune 0 lies nearest to `period`; 0 for period 0.
uint8_t mod_note(int period);

// The cell stored in the 4 bytes at `bytes`; sample numbers above `sample_count` are none.
Cell mod_cell(const uint8_t* bytes, int sample_count);
