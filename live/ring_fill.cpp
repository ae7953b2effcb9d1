// Filling the ring's blocks from the player, on the output thread.
#include "live/ring_fill.h"

bool ring_controls_changed(const LiveEngine& engine, const RingFill& fill) {
    return engine.wanted_muted.load(std::memory_order_relaxed) != fill.muted ||
           engine.wanted_gain_db.load(std::memory_order_relaxed) != fill.gain_db ||
           engine.wanted_loop.load(std::memory_order_relaxed) != fill.loop;
}

void ring_fill_controls(LiveEngine& engine, RingFill& fill) {
    fill.muted = engine.wanted_muted.load(std::memory_order_relaxed);
    fill.gain_db = engine.wanted_gain_db.load(std::memory_order_relaxed);
    fill.loop = engine.wanted_loop.load(std::memory_order_relaxed);
    // Channels beyond the song's are refused, and have nothing to mute.
    for (int c = 0; c < KORVEX_MAX_CHANNELS; ++c)
        korvex_player_set_channel_mute(engine.player, c, static_cast<int>(fill.muted >> c & 1));
    korvex_player_set_gain(engine.player, fill.gain_db);
    korvex_player_set_loop(engine.player, fill.loop);
}

void ring_fill_block(LiveEngine& engine, RingFill& fill) {
    int32_t block = fill.write_block;
    int16_t* pcm = engine.ring.get() + static_cast<size_t>(block) * engine.block_frames * 2;
    korvex_player_read(engine.player, pcm, static_cast<size_t>(engine.block_frames));
    LivePosition& filled = fill.blocks[block];
    korvex_player_position(engine.player, &filled.at);
    filled.frames = korvex_player_frames(engine.player);
    // Of the same song as the player: copied without allocating.
    korvex_player_copy(engine.block_players[block], engine.player);
    fill.write_block = block + 1 == LIVE_BLOCK_COUNT ? 0 : block + 1;
}
