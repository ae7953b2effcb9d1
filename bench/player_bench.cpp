// Mixer throughput (frames mixed per second per voice) and the offline real-time factor of a
// 32-channel song.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "player/mixer.h"
#include "player/offline_render.h"
#include "player/playback_engine.h"
#include "player/player.h"
#include "replay/song.h"

namespace {

constexpr int32_t BLOCK = 884;

// A looped sample as the loader leaves it: the guard value after the loop, 8 values of room.
struct LoopedSample {
    std::vector<int16_t> data;
    Sample sample = {};

    LoopedSample(uint32_t length, uint8_t loop_type) : data(length + 8, 0) {
        for (uint32_t i = 0; i < length; ++i)
            data[i] = static_cast<int16_t>((i * 7919 % 2001) * 16 - 16000);
        sample.data = data.data();
        sample.length = length;
        sample.loop_start = length / 4;
        sample.loop_length = length - length / 4;
        sample.loop_type = loop_type;
        data[length] = loop_type == LOOP_FORWARD ? data[sample.loop_start] : data[length - 1];
    }
};

// Frames a second: the steps of voice i spread over a few semitones around 1.0.
uint64_t voice_step(int i) {
    return (uint64_t{1} << 32) + uint64_t(i % 12) * 0x1357'9BDFull;
}

void start_voices(Sample* sample, int count) {
    player_compute_geometry();
    for (Voice& v : engine.voices)
        v = Voice{};
    for (int i = 0; i < count; ++i) {
        Voice& v = engine.voices[i];
        uint64_t step = voice_step(i);
        v.sample = sample;
        v.position = sample->loop_start;
        v.step = static_cast<uint32_t>(step >> 32);
        v.step_frac = static_cast<uint32_t>(step);
        v.direction = DIRECTION_FORWARD;
        v.target_left = v.last_target_left = 100 + i;
        v.target_right = v.last_target_right = 150 - i;
        v.current_left = v.target_left * 256;
        v.current_right = v.target_right * 256;
    }
}

// Voices at constant gains (the common case between notes).
void BM_MixConstantGain(benchmark::State& state) {
    int voices = static_cast<int>(state.range(0));
    LoopedSample looped(20000, static_cast<uint8_t>(state.range(1)));
    start_voices(&looped.sample, voices);
    std::vector<float> block(2 * BLOCK);
    for (auto _ : state) {
        mixer_mix(block.data(), BLOCK);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * BLOCK * voices);
    state.SetLabel("items = voice-frames");
}
BENCHMARK(BM_MixConstantGain)
    ->Args({1, LOOP_FORWARD})
    ->Args({64, LOOP_FORWARD})
    ->Args({64, LOOP_PINGPONG});

// Voices whose gains change every block: each block starts a 128-frame ramp.
void BM_MixRampedGain(benchmark::State& state) {
    int voices = static_cast<int>(state.range(0));
    LoopedSample looped(20000, LOOP_FORWARD);
    start_voices(&looped.sample, voices);
    std::vector<float> block(2 * BLOCK);
    int32_t target = 0;
    for (auto _ : state) {
        target = (target + 37) % 256;
        for (int i = 0; i < voices; ++i)
            engine.voices[i].target_left = target;
        mixer_mix(block.data(), BLOCK);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * BLOCK * voices);
    state.SetLabel("items = voice-frames");
}
BENCHMARK(BM_MixRampedGain)->Arg(64);

// A 32-channel song as the replay engine drives the voices: every tick each channel's pitch
// and gains move, and every row a new note starts on each channel, handing the old one to the
// partner voice to fade out, so 64 looping voices are mixed throughout.
LoopedSample* song_sample;

void busy_tick(Song* song) {
    int tick = song->tick;
    song->tick = (tick + 1) % song->speed;
    if (tick == 0) song->row = (song->row + 1) % 64;
    for (int c = 0; c < MAX_CHANNELS; ++c) {
        Channel& channel = engine.channels[c];
        Voice* v = channel.voice;
        if (tick == 0) {
            if (v->sample != nullptr) {
                int partner = v->index < PARTNER_DISTANCE ? v->index + PARTNER_DISTANCE
                                                          : v->index - PARTNER_DISTANCE;
                engine.voices[partner] = *v;
                engine.voices[partner].index = partner;
                v->target_left = v->target_right = 0;
                v = channel.voice = &engine.voices[partner];
            }
            v->sample = &song_sample->sample;
            v->position = 0;
            v->position_frac = 0;
            v->direction = DIRECTION_FORWARD;
            v->current_left = v->current_right = 0;
            v->ramp_remaining = 0;
        }
        uint64_t step = voice_step(c + song->row) + uint64_t(tick) * 0x0100'0000;
        v->step = static_cast<uint32_t>(step >> 32);
        v->step_frac = static_cast<uint32_t>(step);
        v->target_left = 60 + (c * 3 + tick) % 60;
        v->target_right = 60 + (c * 5 + song->row) % 60;
    }
}

bool count_frames(const RenderedBlock& block, void* user) {
    benchmark::DoNotOptimize(block.pcm);
    *static_cast<int64_t*>(user) += block.frames;
    return true;
}

void BM_OfflineRender32Channels(benchmark::State& state) {
    LoopedSample looped(30000, LOOP_PINGPONG);
    song_sample = &looped;
    Song song = {};
    song.channel_count = MAX_CHANNELS;
    song.default_bpm = 125;
    song.default_speed = 6;
    song.tick_handler = busy_tick;
    int64_t frames = 0;
    for (auto _ : state)
        render_offline(&song, 60000, count_frames, &frames);
    // Seconds of audio rendered per second of wall time.
    state.counters["realtime_factor"] =
        benchmark::Counter(static_cast<double>(frames) / 44100, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OfflineRender32Channels)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
