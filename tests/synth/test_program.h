// A small builder of render programs for tests: actions appended one by one, streams kept.
#pragma once

#include "synth/action_frame.h"
#include "synth/render_program.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

struct TestProgram {
    std::vector<float> floats;
    std::vector<int32_t> ints;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> ops;
    std::vector<uint8_t> targets;

    // Appends one action: its parameters, then whatever extra stream data it takes (curve
    // points as x, y pairs in stream order, note bytes, ints).
    TestProgram& action(uint8_t op, uint8_t target, std::vector<float> fparam,
                        std::vector<uint8_t> bparam,
                        std::vector<std::pair<float, float>> points = {},
                        std::vector<uint8_t> extra_bytes = {},
                        std::vector<int32_t> extra_ints = {}) {
        ops.push_back(op);
        targets.push_back(target);
        floats.insert(floats.end(), fparam.begin(), fparam.end());
        bytes.insert(bytes.end(), bparam.begin(), bparam.end());
        for (auto [x, y] : points) {
            floats.push_back(x);
            floats.push_back(y);
        }
        bytes.insert(bytes.end(), extra_bytes.begin(), extra_bytes.end());
        ints.insert(ints.end(), extra_ints.begin(), extra_ints.end());
        return *this;
    }

    RenderProgram program() const {
        return {static_cast<int32_t>(ops.size()),
                floats.data(),
                static_cast<int32_t>(floats.size()),
                ints.data(),
                static_cast<int32_t>(ints.size()),
                bytes.data(),
                static_cast<int32_t>(bytes.size()),
                ops.data(),
                targets.data()};
    }
};

// Puts a copy of `samples` into slot s.
inline void slot_fill(RenderSlots& slots, int s, const std::vector<double>& samples) {
    slots.samples[s] = std::make_unique<double[]>(samples.size());
    std::copy(samples.begin(), samples.end(), slots.samples[s].get());
    slots.length[s] = static_cast<int32_t>(samples.size());
}

inline std::vector<double> slot_contents(const RenderSlots& slots, int s) {
    const double* p = slots.samples[s].get();
    return p ? std::vector<double>(p, p + slots.length[s]) : std::vector<double>{};
}

// Runs a program silently from a fresh, zeroed working record and keeps the record the run
// leaves: its last render action's, with the stream cursors where the decoding ended.
struct TestRun {
    RenderSlots slots;
    std::unique_ptr<ActionFrame> frame = std::make_unique<ActionFrame>();
    void run(const TestProgram& program) {
        render_program_run_record(program.program(), slots, *frame);
    }
};
