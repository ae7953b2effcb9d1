// The module loader's cost: the embedded module through the memory stream, with a sample hook
// (as the program loads it) and without (reading and decoding the stored data).
#include <benchmark/benchmark.h>

#include "data/embedded_module.h"
#include "library/memory_stream.h"
#include "player/player.h"
#include "replay/module_loader.h"

namespace {

int32_t silent_hook(int16_t*, int32_t, int32_t, int32_t, int32_t) { return 0; }

void load_embedded(benchmark::State& state, SampleLoadHook hook) {
    player_set_file_callbacks(memstream_open, memstream_close, memstream_read, memstream_seek,
                              memstream_tell);
    for (auto _ : state) {
        Song* song = song_create(nullptr, hook);
        if (!song) {
            state.SkipWithError("the embedded module does not load");
            return;
        }
        benchmark::DoNotOptimize(song->patterns);
        song_free(song);
    }
    state.SetBytesProcessed(state.iterations() * int64_t{embedded_module_size});
}

void embedded_module_with_hook(benchmark::State& state) { load_embedded(state, silent_hook); }
void embedded_module_without_hook(benchmark::State& state) { load_embedded(state, nullptr); }

} // namespace

BENCHMARK(embedded_module_with_hook)->Unit(benchmark::kMillisecond);
BENCHMARK(embedded_module_without_hook)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
