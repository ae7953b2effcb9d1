// Mixer throughput (frames mixed per second per voice) on each path this CPU runs, PCM
// conversion per path, and the real-time factor of korvex_player_read on the built-in song.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "korvex/korvex.h"
#include "player/mixer.h"
#include "module/song.h"
#include "replay/voice.h"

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

std::vector<Voice> start_voices(const Sample* sample, int count) {
    std::vector<Voice> voices(VOICE_COUNT);
    for (int i = 0; i < count; ++i) {
        Voice& v = voices[i];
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
    return voices;
}

// Voices at constant gains (the common case between notes).
void BM_MixConstantGain(benchmark::State& state, MixerPath path, int voices, uint8_t loop_type) {
    LoopedSample looped(20000, loop_type);
    std::vector<Voice> playing = start_voices(&looped.sample, voices);
    std::vector<float> block(2 * BLOCK);
    for (auto _ : state) {
        mixer_mix_with(path, playing.data(), block.data(), BLOCK);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * BLOCK * voices);
    state.SetLabel("items = voice-frames");
}

// Voices whose gains change every block: each block starts a 128-frame ramp.
void BM_MixRampedGain(benchmark::State& state, MixerPath path, int voices) {
    LoopedSample looped(20000, LOOP_FORWARD);
    std::vector<Voice> playing = start_voices(&looped.sample, voices);
    std::vector<float> block(2 * BLOCK);
    int32_t target = 0;
    for (auto _ : state) {
        target = (target + 37) % 256;
        for (int i = 0; i < voices; ++i)
            playing[i].target_left = target;
        mixer_mix_with(path, playing.data(), block.data(), BLOCK);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * BLOCK * voices);
    state.SetLabel("items = voice-frames");
}

// Voices that ramp all the time: 128-frame pieces, each a fresh ramp.
void BM_MixRampedOnly(benchmark::State& state, MixerPath path, int voices) {
    LoopedSample looped(20000, LOOP_FORWARD);
    std::vector<Voice> playing = start_voices(&looped.sample, voices);
    std::vector<float> block(2 * RAMP_FRAMES);
    int32_t target = 0;
    for (auto _ : state) {
        target = (target + 37) % 256;
        for (int i = 0; i < voices; ++i)
            playing[i].target_left = target;
        mixer_mix_with(path, playing.data(), block.data(), RAMP_FRAMES);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * RAMP_FRAMES * voices);
    state.SetLabel("items = voice-frames");
}

// 64 voices at constant gains with each interpolation (none and cubic mix on the scalar loops
// whatever the path).
void BM_MixInterpolation(benchmark::State& state, MixerPath path, Interpolation interpolation) {
    LoopedSample looped(20000, LOOP_FORWARD);
    std::vector<Voice> playing = start_voices(&looped.sample, 64);
    std::vector<float> block(2 * BLOCK);
    MixerControls controls;
    controls.interpolation = interpolation;
    for (auto _ : state) {
        mixer_mix_with(path, playing.data(), block.data(), BLOCK, controls);
        benchmark::DoNotOptimize(block.data());
    }
    state.SetItemsProcessed(state.iterations() * BLOCK * 64);
    state.SetLabel("items = voice-frames");
}

// One block of mixed floats to PCM, values spread over the whole range and past it.
void BM_ToPcm16(benchmark::State& state, MixerPath path) {
    std::vector<float> mixed(2 * BLOCK);
    for (size_t i = 0; i < mixed.size(); ++i)
        mixed[i] = static_cast<float>((i * 7919 % 90001)) - 45000.0f + 0.25f * (i % 4);
    std::vector<int16_t> pcm(2 * BLOCK);
    for (auto _ : state) {
        mixer_to_pcm16_with(path, pcm.data(), mixed.data(), BLOCK);
        benchmark::DoNotOptimize(pcm.data());
    }
    state.SetItemsProcessed(state.iterations() * 2 * BLOCK);
    state.SetLabel("items = samples");
}

// Every mixer benchmark once per path, named BM_Case/path/voices.
void register_mixer_benchmarks() {
    for (MixerPath path : mixer_paths()) {
        std::string name = mixer_path_name(path);
        for (int voices : {1, 64}) {
            std::string suffix = "/" + name + "/" + std::to_string(voices);
            benchmark::RegisterBenchmark(("BM_MixConstantGain" + suffix).c_str(),
                                         BM_MixConstantGain, path, voices, LOOP_FORWARD);
            benchmark::RegisterBenchmark(("BM_MixRampedGain" + suffix).c_str(), BM_MixRampedGain,
                                         path, voices);
            benchmark::RegisterBenchmark(("BM_MixRampedOnly" + suffix).c_str(), BM_MixRampedOnly,
                                         path, voices);
        }
        benchmark::RegisterBenchmark(("BM_MixConstantGainPingPong/" + name + "/64").c_str(),
                                     BM_MixConstantGain, path, 64, LOOP_PINGPONG);
        benchmark::RegisterBenchmark(("BM_ToPcm16/" + name).c_str(), BM_ToPcm16, path);
        const std::pair<const char*, Interpolation> kinds[] = {
            {"none", Interpolation::none},
            {"linear", Interpolation::linear},
            {"cubic", Interpolation::cubic},
        };
        for (const auto& [kind, interpolation] : kinds)
            benchmark::RegisterBenchmark(
                ("BM_MixInterpolation/" + std::string(kind) + "/" + name + "/64").c_str(),
                BM_MixInterpolation, path, interpolation);
    }
}

// The built-in song through the public API, a minute of audio per iteration, in the device's
// block size and in a chunk size that does not divide it.
void BM_PlayerReadBuiltinSong(benchmark::State& state) {
    static korvex_song* song = korvex_song_load_builtin(nullptr, nullptr, 0);
    size_t chunk = static_cast<size_t>(state.range(0));
    std::vector<int16_t> pcm(2 * chunk);
    const size_t minute = 60 * 44100;
    for (auto _ : state) {
        korvex_player* player = korvex_player_create(song);
        for (size_t done = 0; done < minute; done += chunk)
            korvex_player_read(player, pcm.data(), chunk);
        benchmark::DoNotOptimize(pcm.data());
        korvex_player_free(player);
    }
    // Seconds of audio rendered per second of wall time.
    state.counters["realtime_factor"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * 60.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlayerReadBuiltinSong)->Arg(884)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    register_mixer_benchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
