// What a render program may cost: a budget of actions, samples and memory far beyond what a
// piece needs, so that a program past it is refused before it renders rather than taking the
// machine's time and memory.
#pragma once

#include "synth/render_program.h"
#include "synth/render_slots.h"

#include <cstdint>
#include <string>

// The most actions a program has: some hundred times a rich piece's.
constexpr int32_t PROGRAM_ACTIONS_MAX = 10000;
// The most samples all of a program's actions render together: 2^27, some 50 minutes of sound.
constexpr int64_t PROGRAM_SAMPLES_MAX = int64_t{1} << 27;
// The most samples a program's slots hold at once, with the output of the action rendering
// beside them: 2^26, some 25 minutes of sound in 512 MB.
constexpr int64_t PROGRAM_HELD_MAX = int64_t{1} << 26;

// Where a program first goes past its budget: the action (from 0) and what it is past, in words.
struct BudgetExcess {
    int action = -1;
    std::string reason;
};

// Decodes the program as a run from empty slots would, with one record and no samples, and
// checks each action against the budget: its output at most MAX_SLOT_LENGTH samples, no more
// than PROGRAM_ACTIONS_MAX actions, PROGRAM_SAMPLES_MAX samples rendered in all and
// PROGRAM_HELD_MAX held at once. False, with the first action past it, for a program over it.
bool program_budget_check(const RenderProgram& program, BudgetExcess& excess);
