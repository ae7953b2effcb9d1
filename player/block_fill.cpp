// The block fill: replay ticks interleaved with mixing, one block at a time.
#include <algorithm>

#include "player/mixer.h"
#include "player/player.h"
#include "replay/tick_sequencer.h"

namespace {

constexpr float INV_MIX_RATE = 1.0f / static_cast<float>(MIX_RATE);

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
    while (done < BLOCK_FRAMES) {
        if (left <= 0) {
            player_tick(player);
            // Read after the tick: a tempo change made in it already sets this tick's length.
            left = std::max(player.replay.samples_per_tick, 1);
        }
        int32_t n = std::min(left, BLOCK_FRAMES - done);
        mix_piece(done, n);
        done += n;
        left -= n;
        // Each piece's milliseconds are truncated on their own: the song time runs behind.
        player.time_ms += static_cast<int>(n * static_cast<double>(INV_MIX_RATE) * 1000.0);
    }
    player.tick_samples_left = left;
    player.blocks++;
    const Replay& replay = player.replay;
    int pattern = replay.order >= 0 && replay.order < ORDER_TABLE_SIZE
                      ? replay.song->order_table[replay.order]
                      : 0;
    bool over =
        performance_over(player.rules, player.time_ms, player.blocks, song_end_reached(player.end));
    return {replay.order, replay.row, pattern, static_cast<uint32_t>(player.time_ms), over ? 1 : 0};
}

} // namespace

void player_start(Player& player, const Song& song, PerformanceRules rules) {
    player.rules = rules;
    replay_start(player.replay, song);
    player.tick_samples_left = 0;
    player.time_ms = 0;
    player.blocks = 0;
    song_end_start(player.end, song);
}

korvex_position player_fill_block(Player& player, int16_t* pcm) {
    float* mix = player.mix;
    std::fill(mix, mix + BLOCK_FRAMES * 2, 0.0f);
    korvex_position at = run_block(player, [&](int32_t first, int32_t frames) {
        mixer_mix(player.replay.voices, mix + static_cast<size_t>(first) * 2, frames);
    });
    mixer_to_pcm16(pcm, mix, BLOCK_FRAMES);
    return at;
}

korvex_position player_skip_block(Player& player) {
    return run_block(player, [](int32_t, int32_t) {});
}
