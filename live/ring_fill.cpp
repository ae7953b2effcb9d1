// Filling the ring's blocks from the player, on the output thread.
#include "live/ring_fill.h"

namespace {

// Gives the player the controls the main thread asked for.
void take_controls(LiveEngine& engine, RingFill& fill) {
    uint32_t muted = engine.wanted_muted.load(std::memory_order_relaxed);
    double gain = engine.wanted_gain_db.load(std::memory_order_relaxed);
    int32_t loop = engine.wanted_loop.load(std::memory_order_relaxed);
    if (muted != fill.muted) {
        for (int c = 0; c < KORVEX_MAX_CHANNELS; ++c)
            if ((muted ^ fill.muted) >> c & 1)
                korvex_player_set_channel_mute(engine.player, c, static_cast<int>(muted >> c & 1));
        fill.muted = muted;
    }
    if (gain != fill.gain_db) {
        korvex_player_set_gain(engine.player, gain);
        fill.gain_db = gain;
    }
    if (loop != fill.loop) {
        korvex_player_set_loop(engine.player, loop);
        fill.loop = loop;
    }
}

} // namespace

void ring_fill_block(LiveEngine& engine, RingFill& fill) {
    take_controls(engine, fill);
    int32_t block = fill.write_block;
    int16_t* pcm = engine.ring.get() + static_cast<size_t>(block) * engine.block_frames * 2;
    korvex_player_read(engine.player, pcm, static_cast<size_t>(engine.block_frames));
    LivePosition& filled = fill.blocks[block];
    korvex_player_position(engine.player, &filled.at);
    filled.frames = korvex_player_frames(engine.player);
    fill.write_block = block + 1 == LIVE_BLOCK_COUNT ? 0 : block + 1;
}
