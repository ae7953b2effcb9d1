// The module loader's cost: the embedded module through the memory stream, with a sample hook
// (as the program loads it) and without (reading and decoding the stored data).
#include <benchmark/benchmark.h>

#include "data/embedded_module.h"
#include "module/memory_stream.h"
#include "module/module_loader.h"

namespace {

void silent_fill(void*, int16_t*, int32_t, int32_t, int32_t, int32_t) {}

void load_embedded(benchmark::State& state, SampleLoadHook hook) {
    MemoryBlob blob{embedded_module, embedded_module_size};
    for (auto _ : state) {
        Song* song = song_create(MEMORY_STREAM_CALLBACKS, &blob, hook);
        if (!song) {
            state.SkipWithError("the embedded module does not load");
            return;
        }
        benchmark::DoNotOptimize(song->patterns);
        song_free(song);
    }
    state.SetBytesProcessed(state.iterations() * int64_t{embedded_module_size});
}

void embedded_module_with_hook(benchmark::State& state) {
    load_embedded(state, {silent_fill, nullptr});
}
void embedded_module_without_hook(benchmark::State& state) { load_embedded(state, {}); }

} // namespace

BENCHMARK(embedded_module_with_hook)->Unit(benchmark::kMillisecond);
BENCHMARK(embedded_module_without_hook)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
