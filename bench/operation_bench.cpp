// The cost of each render operation on its own: one action over a 2-second sound, for every
// op byte, also those the embedded program does not use.
#include "synth/action_frame.h"
#include "synth/op_table.h"
#include "synth/render_program.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Two seconds at the 44100 Hz rate that fill uses for its sine.
constexpr int SOUND_LENGTH = 88200;

// One action: op byte, then its stream data as the op byte takes it. Slot 2 holds a 2-second
// sound, slot 3 another one; generators render 2 seconds; transforms work on slot 2.
struct Operation {
    // The byte handed to the render run as the action's op; main also names the benchmark by it.
    uint8_t op;
    std::vector<float> floats;
    std::vector<uint8_t> bytes;
    std::vector<int32_t> ints;
};

// Main registers each entry as its own benchmark, so adding a row here is enough to measure
// another op.
const Operation OPERATIONS[] = {
    {0x00,
     {2, 50, 0.1f, 0.5f, 0.5f, 0.01f, 0.5f, 0.9f, 0.6f, -0.2f, 0.5f, 0.3f, 0.3f, 0.5f},
     {1, 1, 0, 0},
     {}},
    {0x81, {2, 0.3f, 0.7f, 0.9f}, {52}, {}},
    {0x05, {2, 0, 0.7f, 0.9f}, {0}, {}},
    {0x86, {2, 0.7f, 0.3f, 0.4f, 0.8f, 0.37f, 0.11f, 0, 0.2f, 0.4f, 1, 1, 0.1f}, {45, 3, 1}, {}},
    {0x8a, {2, 0.8f, 0, 0, -1, 0.5f, 1, 1, 0}, {45, 3}, {}},
    {0x8b, {2, 0.8f, 0, 0, -1, 0.5f, 1, 1, 0}, {45, 3}, {}},
    {0x8c, {2, 0.8f, 0, 0, -1, 0.5f, 1, 1, 0}, {45, 3}, {}},
    {0x8d, {2, 0.8f, 0.1f, 0, -1, 0.5f, 1, 1, 0}, {45, 3}, {}},
    {0x07, {}, {2, 8, 6, 48, 2, 0, 0, 0, 60, 3, 0, 0, 0}, {120}},
    {0x08, {}, {3}, {}},
    {0x09, {0.5f, 0.3f, 0, 0, 0, 0, 0, 0}, {2, 3, 0, 0, 0, 0, 0, 0}, {}},
    {0x0f, {180, 120, 200, 90, 150, 210, 60, 170, 130, 190}, {}, {}},
    {0x15, {0.3f, 0.5f, 0.8f, -0.4f, 20, 50, 0.6f, 0.3f, 0.5f, 0.9f}, {3}, {}},
    {0x16, {2, 1, 5, 2, 9, -1, 1, -2, 0.5f, 0.1f, 2, 0.3f, 1.2f, 0.3f, 0.9f}, {}, {}},
    {0x18, {0.6f, 0, -0.5f, 0.5f, 1, 1, 0}, {0, 3}, {}},
    {0x1b, {}, {}, {}},
    {0x1d, {}, {}, {100, 80099}},
    {0x57, {2.2f, 0, 1, 0.3f, 0.2f, 1, 0.8f}, {0, 3}, {}},
    {0x5a, {}, {}, {}},
    {0x5c, {}, {}, {}},
    {0x4e,
     {0.6f, 0.7f, 0, 0.1f, 0.5f, 0.6f, 1, 1, 0, 0.2f, 1, 0.9f, 0, 0, 0.5f, 0.7f, 1, 1},
     {0, 3, 2, 3},
     {}},
    {0x50, {0.7f, 0.6f, 0.9f, 0.3f, 1.1f, 0, 0, 0.5f, 0.9f, 1, 0.6f}, {0, 3}, {}},
    {0x51, {0.8f, 0.2f, 1.3f, 0, 0, 0.4f, 0.8f, 1, 0.9f}, {0, 3}, {}},
    {0x52, {3, 8, 0.4f, 0.5f, 0.3f, 0.6f}, {4}, {}},
    {0x53, {0.7f, 1, 4, 0.5f, 1.2f}, {}, {}},
    {0x54, {21.982f, 12.605f, 23.244f, 1000, 149.22f, 0.881f, 0.475f, 435, 0.3f}, {}, {}},
    {0x59, {0, 0.2f, 1, 0.9f, 0, 0.9f, 1, 0.3f}, {0, 2, 2}, {}},
    {0x5e, {0.9538f, 0.831f, 0.0819f, 0.028f, 99.03f, 0.7f}, {1}, {}},
};

void fill(RenderSlots& slots, int s, double hz) {
    slots.samples[s] = std::make_unique<double[]>(SOUND_LENGTH);
    for (int n = 0; n < SOUND_LENGTH; n++)
        slots.samples[s][n] =
            0.8 * std::sin(n * hz * 6.283185307179586 / 44100) * std::exp(-n / 30000.0);
    slots.length[s] = SOUND_LENGTH;
}

// Runs a program of one action whose streams are exactly the entry's vectors, so the op reads its
// data from position 0 of each stream.
void one_operation(benchmark::State& state, const Operation& operation) {
    // The single action's target slot.
    uint8_t target = 2;
    RenderProgram program{1,
                          operation.floats.data(),
                          static_cast<int32_t>(operation.floats.size()),
                          operation.ints.data(),
                          static_cast<int32_t>(operation.ints.size()),
                          operation.bytes.data(),
                          static_cast<int32_t>(operation.bytes.size()),
                          &operation.op,
                          &target};
    RenderSlots slots;
    // Reset to a value-initialized frame before each run so that no run starts from the cursors or
    // output of the one before.
    auto frame = std::make_unique<ActionFrame>();
    for (auto _ : state) {
        // Slots 2 and 3 are refilled untimed before every run; otherwise a transform would work on
        // its own last output and the input would drift between iterations.
        state.PauseTiming();
        fill(slots, 2, 220);
        fill(slots, 3, 331);
        *frame = ActionFrame{};
        state.ResumeTiming();
        render_program_run_record(program, slots, *frame);
    }
    // The output length of the last run, reported next to the time.
    state.counters["samples"] = frame->out_length;
}

} // namespace

// Registration has to come before Initialize so that the command-line filter sees every op's
// benchmark.
int main(int argc, char** argv) {
    for (const Operation& operation : OPERATIONS) {
        char name[64];
        // The name carries the op byte in hex and its text name; snprintf cuts names longer than
        // the 64-byte buffer.
        std::snprintf(name, sizeof name, "operation/op_%02x/%s", operation.op,
                      op_text(operation.op).name);
        benchmark::RegisterBenchmark(name, one_operation, operation)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
