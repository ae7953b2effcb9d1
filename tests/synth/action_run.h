// Render actions for tests of single operations: actions written as parameter lists, slots
// filled by hand, and the record the run leaves (its last render action's) kept for inspection.
#pragma once

#include "synth/action_frame.h"
#include "synth/render_program.h"
#include "tests/synth/test_program.h"

#include <cstdint>
#include <memory>
#include <vector>

// One action: its op byte and target, and what it takes from each stream (parameters first,
// then curve points x, y, ..., note cells and ints as the op byte asks).
struct ActionSpec {
    uint8_t op;
    uint8_t target;
    std::vector<float> floats;
    std::vector<uint8_t> bytes;
    std::vector<int32_t> ints;
};

struct ActionRun {
    RenderSlots slots;
    std::unique_ptr<ActionFrame> frame = std::make_unique<ActionFrame>();

    void fill(int slot, const std::vector<double>& samples) {
        slots.samples[slot] = std::make_unique<double[]>(samples.size());
        std::copy(samples.begin(), samples.end(), slots.samples[slot].get());
        slots.length[slot] = static_cast<int32_t>(samples.size());
    }

    std::vector<double> slot(int s) const {
        const double* samples = slots.samples[s].get();
        return samples ? std::vector<double>(samples, samples + slots.length[s])
                       : std::vector<double>{};
    }

    // Runs the actions as one program; the slots carry over from any earlier run, and so does
    // the record, which the next run decodes from.
    void run(const std::vector<ActionSpec>& actions) {
        TestProgram program;
        for (const ActionSpec& a : actions)
            program.action(a.op, a.target, a.floats, a.bytes, {}, {}, a.ints);
        render_program_run_record(program.program(), slots, *frame);
    }

    std::vector<double> run_one(const ActionSpec& action) {
        run({action});
        return slot(action.target);
    }
};

// The generator's k-th value (from 0) after seeding with 0, computed on its own: the rand/srand
// pair every render action reseeds.
inline int nth_random(int k) {
    uint32_t state = 0;
    int value = 0;
    for (int i = 0; i <= k; i++) {
        state = state * 214013u + 2531011u;
        value = static_cast<int>((state >> 16) & 0x7FFF);
    }
    return value;
}

// synth_random_between's value for a given draw.
inline double random_between(int draw, double a, double b) {
    return ((draw * (b - a)) * (1.0 / 32767.0)) + a;
}
