// The render phase's cost: the whole embedded render program, and each of its 25 actions on
// the slots as the actions before it leave them.
#include "synth/action_frame.h"
#include "synth/embedded_render_program.h"
#include "synth/op_table.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

void copy_slots(const RenderSlots& from, RenderSlots& to) {
    for (int s = 0; s < SLOT_COUNT; s++) {
        to.length[s] = from.length[s];
        to.samples[s] = SlotSamples();
        if (from.length[s] == 0) continue;
        to.samples[s] = std::make_unique<double[]>(static_cast<size_t>(from.length[s]));
        std::copy_n(from.samples[s].get(), from.length[s], to.samples[s].get());
    }
}

// User and system time of the whole process, in milliseconds.
double process_cpu_ms() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](timeval t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// The whole program on a given number of threads (on 1, the calling thread renders every
// action). The CPU time column is the calling thread's; process_cpu_ms counts every thread.
void whole_render_program(benchmark::State& state) {
    int threads = static_cast<int>(state.range(0));
    double cpu_before = process_cpu_ms();
    for (auto _ : state) {
        RenderSlots slots;
        render_program_run_threads(embedded_render_program(), slots, threads);
        benchmark::DoNotOptimize(slots.samples[6].get());
    }
    state.counters["process_cpu_ms"] =
        (process_cpu_ms() - cpu_before) / static_cast<double>(state.iterations());
}

// Action k alone: the program's first k actions run once to give the slots, the stream
// positions and the working record that action k starts from (the one the run leaves).
void one_action(benchmark::State& state, int k) {
    const RenderProgram& whole = embedded_render_program();
    RenderProgram before = whole;
    before.action_count = k;
    RenderSlots start;
    auto frame = std::make_unique<ActionFrame>();
    render_program_run_record(before, start, *frame);

    RenderProgram action = whole;
    action.action_count = 1;
    action.floats += frame->float_cursor;
    action.float_count -= frame->float_cursor;
    action.bytes += frame->byte_cursor;
    action.byte_count -= frame->byte_cursor;
    action.ints += frame->int_cursor;
    action.int_count -= frame->int_cursor;
    action.ops += k;
    action.targets += k;

    RenderSlots slots;
    auto working = std::make_unique<ActionFrame>();
    for (auto _ : state) {
        state.PauseTiming();
        copy_slots(start, slots);
        *working = *frame;
        state.ResumeTiming();
        render_program_run_record(action, slots, *working);
    }
    state.counters["samples"] = working->out_length;
}

} // namespace

int main(int argc, char** argv) {
    // Wall time: with several threads the CPU time of the calling thread alone says little.
    benchmark::RegisterBenchmark("render_program/whole", whole_render_program)
        ->ArgName("threads")
        ->DenseRange(1, RENDER_THREADS_MAX)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
    const RenderProgram& program = embedded_render_program();
    for (int k = 0; k < program.action_count; k++) {
        uint8_t op = program.ops[k];
        char name[96];
        std::snprintf(name, sizeof name, "render_action/%02d/op_%02x/%s", k, op,
                      op_text(op).name);
        benchmark::RegisterBenchmark(name, one_action, k)->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
