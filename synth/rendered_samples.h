// The rendered sounds as module samples: which slot each instrument of a song takes, by the
// program's instrument lines, and the slot's doubles turned into 16-bit values.
#pragma once

#include <cstdint>

#include "synth/program_data.h"
#include "synth/render_slots.h"

// The render slot whose sound instrument `instrument_index` (from 0) takes by `program`'s
// instrument lines, or -1 for none.
int32_t rendered_slot_for_instrument(const ProgramData& program, int32_t instrument_index);

// Writes `count` 16-bit values from a slot's samples: each clipped to [-1, 1], times 32765,
// truncated toward zero. Values past the slot's `slot_length` samples (or all of them when
// `slot` is null) are 0.
void rendered_slot_to_pcm16(const double* slot, int32_t slot_length, int16_t* data, int32_t count);

// What the hook writes for a sample of `byte_count` bytes of instrument `instrument_index`,
// taken from `slots` by `program`'s map: byte_count / 2 values; nothing for an instrument
// without a slot. Returns whether the instrument has a slot.
bool rendered_sample_fill(const ProgramData& program, const RenderSlots& slots, int16_t* data,
                          int32_t byte_count, int32_t instrument_index);
