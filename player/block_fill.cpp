// The block fill: replay ticks interleaved with mixing, one block at a time.
#include <algorithm>

#include "player/mixer.h"
#include "player/player.h"
#include "replay/tick_sequencer.h"

namespace {

void player_tick(Player& player) {
    bool row_tick = player.replay.tick == 0;
    int32_t began = player.time_ms;
    replay_tick(player.replay);
    song_end_observe(player.end, player.replay, row_tick, began);
}

// Runs one block's ticks, calling `mix_piece(first_frame, frames)` for every piece between them.
template <class MixPiece> korvex_position run_block(Player& player, const MixPiece& mix_piece) {
    int32_t done = 0;
    int left = player.tick_samples_left;
    const int32_t block_frames = player.block_frames;
    while (done < block_frames) {
        if (left <= 0) {
            player_tick(player);
            // Read after the tick: a tempo change made in it already sets this tick's length.
            left = std::max(player.replay.samples_per_tick, 1);
        }
        int32_t n = std::min(left, block_frames - done);
        mix_piece(done, n);
        done += n;
        left -= n;
        // Each piece's milliseconds are truncated on their own: the song time runs behind.
        player.time_ms += static_cast<int>(n * static_cast<double>(player.inv_rate) * 1000.0);
    }
    player.tick_samples_left = left;
    player.blocks++;
    const Replay& replay = player.replay;
    int pattern = replay.order >= 0 && replay.order < ORDER_TABLE_SIZE
                      ? replay.song->order_table[replay.order]
                      : 0;
    bool over =
        performance_over(player.rules, player.time_ms, player.blocks, song_end_reached(player.end));
    korvex_position at = {};
    at.order = replay.order;
    at.row = replay.row;
    at.pattern = pattern;
    at.time_ms = static_cast<uint32_t>(player.time_ms);
    at.ended = over ? 1 : 0;
    at.speed = replay.speed;
    at.bpm = replay.bpm;
    return at;
}

// Narrows the stereo image: each side moves towards the mean of the two by 1 - separation.
void narrow_stereo(float* mix, int32_t frames, float separation) {
    for (int32_t i = 0; i < frames; ++i) {
        float* frame = mix + 2 * static_cast<size_t>(i);
        float mid = (frame[0] + frame[1]) * 0.5f;
        float side = (frame[0] - frame[1]) * 0.5f * separation;
        frame[0] = mid + side;
        frame[1] = mid - side;
    }
}

void apply_gain(float* mix, int32_t frames, float gain) {
    for (size_t i = 0; i < 2 * static_cast<size_t>(frames); ++i)
        mix[i] = mix[i] * gain;
}

} // namespace

void player_start(Player& player, const Song& song, PerformanceRules rules,
                  const PlayerSettings& settings) {
    player.settings = settings;
    player.block_frames = block_frames_at(settings.rate);
    player.inv_rate = 1.0f / static_cast<float>(settings.rate);
    player.rules = rules;
    replay_start(player.replay, song, settings.rate);
    player.tick_samples_left = 0;
    player.time_ms = 0;
    player.blocks = 0;
    song_end_start(player.end, song);
}

korvex_position player_fill_block(Player& player, int16_t* pcm) {
    float* mix = player.mix;
    const PlayerSettings& settings = player.settings;
    std::fill(mix, mix + player.block_frames * 2, 0.0f);
    MixerControls controls;
    controls.interpolation = settings.interpolation;
    controls.channel_gains = settings.channel_gains.data();
    controls.scratch = player.scratch;
    korvex_position at = run_block(player, [&](int32_t first, int32_t frames) {
        mixer_mix(player.replay.voices, mix + static_cast<size_t>(first) * 2, frames, controls);
    });
    // Left as they are at the defaults: the same floats, the same PCM as before these settings.
    if (settings.separation != 1.0f) narrow_stereo(mix, player.block_frames, settings.separation);
    if (settings.gain != 1.0f) apply_gain(mix, player.block_frames, settings.gain);
    mixer_to_pcm16(pcm, mix, player.block_frames);
    return at;
}

korvex_position player_skip_block(Player& player) {
    return run_block(player, [](int32_t, int32_t) {});
}
