// The lengths of the score's samples that come from render slots, once the slots are rendered.
#pragma once

#include <cstdint>
#include <span>

#include "tools/score.h"

// Sets the length (and a 'rest' loop's length) of every instrument whose sample is a render
// slot, from `slot_lengths` (slot s holds slot_lengths[s] samples). False, with the line and
// reason, when a slot is empty or too short for what the score takes of it, when the sample
// would be longer than a module's samples may be, or when a loop does not lie inside it.
bool score_take_slots(Score& score, std::span<const int32_t> slot_lengths, ScoreError& error);
