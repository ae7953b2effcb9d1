// The replay engine's cost per tick: the embedded song, and 32 channels of notes under every
// kind of effect, ticked without mixing.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "data/embedded_module.h"
#include "module/memory_stream.h"
#include "module/module_loader.h"
#include "replay/replay.h"
#include "replay/tick_sequencer.h"

namespace {

// One iteration is one replay_tick, so items per second is ticks per second. The Replay is started
// once and keeps its state from tick to tick.
void tick_song(benchmark::State& state, Song* song) {
    auto replay = std::make_unique<Replay>();
    replay_start(*replay, *song);
    for (auto _ : state) {
        replay_tick(*replay);
        // Reading a voice's step keeps the tick's work from being optimized away.
        benchmark::DoNotOptimize(replay->voices[0].step_frac);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["channels"] = song->channel_count;
}

void embedded_song(benchmark::State& state) {
    MemoryBlob blob{embedded_module, embedded_module_size};
    // The loader gets a hook that does nothing with the sample data.
    auto silent = [](void*, int16_t*, int32_t, int32_t, int32_t, int32_t) {};
    Song* song = song_create(MEMORY_STREAM_CALLBACKS, &blob, {silent, nullptr});
    // A module that does not load skips the benchmark instead of ticking a null song.
    if (!song) {
        state.SkipWithError("the embedded module does not load");
        return;
    }
    tick_song(state, song);
    song_free(song);
}

// 32 channels, one instrument with both envelopes and auto-vibrato; every row of every channel
// holds a note and one of the effects 0..35 with a parameter that acts.
void thirty_two_busy_channels(benchmark::State& state) {
    constexpr int channels = 32;
    constexpr int rows = 64;
    // Each cell gets note 25 + k % 48 and effect k % 36; for k = 37 that is note 62 with effect 1.
    std::vector<Cell> cells(channels * rows);
    for (int k = 0; k < channels * rows; ++k) {
        int effect = k % 36;
        // k = 11 and k = 13 give effect 4 in place of 11 or 13.
        bool jumps = effect == 11 || effect == 13; // keep the song on its one pattern
        cells[k] = {static_cast<uint8_t>(25 + k % 48), 1, static_cast<uint8_t>(0x20 + k % 0x30),
                    static_cast<uint8_t>(jumps ? 4 : effect),
                    static_cast<uint8_t>(0x21 + k % 0xC0)};
    }
    // 8 zero values past the sample's 1000 give the room past the end; the values stay zero, since
    // ticking mixes nothing.
    std::vector<int16_t> data(1000 + 8);
    Sample sample{};
    sample.data = data.data();
    sample.length = 1000;
    sample.loop_start = 200;
    sample.loop_length = 800;
    sample.loop_type = LOOP_FORWARD;
    sample.volume = 48;
    sample.panning = 128;
    sample.bits = 16;
    Instrument instrument{};
    instrument.sample_count = 1;
    instrument.samples[0] = &sample;
    // The unused sample slots point at empty_sample rather than being left null.
    for (int s = 1; s < MAX_INSTRUMENT_SAMPLES; ++s)
        instrument.samples[s] = &empty_sample;
    // Point 0 stays value-initialized, so the points are (0,0), (10,64), (40,20), and the loop
    // over points 1 and 2 keeps the volume envelope moving.
    instrument.volume_envelope[1] = {10, 64};
    instrument.volume_envelope[2] = {40, 20};
    instrument.volume_point_count = 3;
    instrument.volume_envelope_flags = ENVELOPE_ON | ENVELOPE_LOOP;
    instrument.volume_loop_start = 1;
    instrument.volume_loop_end = 2;
    instrument.panning_envelope[0] = {0, 10};
    instrument.panning_envelope[1] = {30, 54};
    instrument.panning_point_count = 2;
    instrument.panning_envelope_flags = ENVELOPE_ON;
    instrument.vibrato_depth = 8;
    instrument.vibrato_rate = 20;
    // The pattern, instrument, sample and song live on this function's stack, and tick_song uses
    // them only while this function runs.
    Pattern pattern{rows, cells.data()};
    Song song{};
    song.patterns = &pattern;
    song.pattern_count = 1;
    song.instruments = &instrument;
    song.instrument_count = 1;
    song.song_length = 1;
    song.channel_count = channels;
    // The flags come from the benchmark's argument: once with SONG_LINEAR_FREQUENCIES and once
    // with 0.
    song.flags = static_cast<uint16_t>(state.range(0));
    song.default_speed = 6;
    song.default_bpm = 125;
    song.default_global_volume = 64;
    tick_song(state, &song);
}

} // namespace

BENCHMARK(embedded_song);
// Two runs of the busy song, with and without linear frequencies.
BENCHMARK(thirty_two_busy_channels)->Arg(SONG_LINEAR_FREQUENCIES)->Arg(0);
BENCHMARK_MAIN();
