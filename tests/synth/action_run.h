// Render actions for tests of single operations: actions written as parameter lists, slots
// filled by hand, and the run's working record kept for inspection.
#pragma once

#include "synth/action_frame.h"
#include "synth/generators/synth_state.h"
#include "synth/render_program.h"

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

    // Runs the actions as one program; the slots and the working record carry over from any
    // earlier run. The delay lines' write position starts at 0, as when the process starts, so
    // that every run reads its lines at the same fractional positions.
    void run(const std::vector<ActionSpec>& actions) {
        synth_state.delay_pos = 0;
        std::vector<float> floats;
        std::vector<uint8_t> bytes, ops, targets;
        std::vector<int32_t> ints;
        for (const ActionSpec& a : actions) {
            floats.insert(floats.end(), a.floats.begin(), a.floats.end());
            bytes.insert(bytes.end(), a.bytes.begin(), a.bytes.end());
            ints.insert(ints.end(), a.ints.begin(), a.ints.end());
            ops.push_back(a.op);
            targets.push_back(a.target);
        }
        RenderProgram program{static_cast<int32_t>(actions.size()),
                              floats.data(),
                              static_cast<int32_t>(floats.size()),
                              ints.data(),
                              static_cast<int32_t>(ints.size()),
                              bytes.data(),
                              static_cast<int32_t>(bytes.size()),
                              ops.data(),
                              targets.data()};
        render_program_run(program, slots, nullptr, *frame);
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
