// Filling the ring's blocks from the player, on the output thread.
#include "live/ring_fill.h"

namespace {

// Each control is loaded on its own with relaxed order, so a read during live_set_controls may
// pair a new mask with the previous gain; a later call picks up the rest.
LiveControls wanted_controls(const LiveEngine& engine) {
    return {engine.wanted_muted.load(std::memory_order_relaxed),
            engine.wanted_gain_db.load(std::memory_order_relaxed),
            engine.wanted_loop.load(std::memory_order_relaxed)};
}

} // namespace

bool ring_controls_changed(const LiveEngine& engine, const RingFill& fill) {
    LiveControls wanted = wanted_controls(engine);
    return wanted.muted != fill.controls.muted || wanted.gain_db != fill.controls.gain_db ||
           wanted.loop != fill.controls.loop;
}

// Only what differs is set: the XOR of the masks marks changed channels, e.g. wanted 0b0101
// against has 0b0100 gives 0b0001, so only channel 0 is muted.
void ring_fill_controls(LiveEngine& engine, RingFill& fill) {
    LiveControls wanted = wanted_controls(engine);
    LiveControls& has = fill.controls;
    for (int c = 0; c < KORVEX_MAX_CHANNELS; ++c)
        if ((wanted.muted ^ has.muted) >> c & 1)
            korvex_player_set_channel_mute(engine.player, c,
                                           static_cast<int>(wanted.muted >> c & 1));
    if (wanted.gain_db != has.gain_db) korvex_player_set_gain(engine.player, wanted.gain_db);
    if (wanted.loop != has.loop) korvex_player_set_loop(engine.player, wanted.loop);
    // Recorded after the player received them, so ring_controls_changed compares against what the
    // player really plays with.
    has = wanted;
}

void ring_fill_restore(LiveEngine& engine, RingFill& fill, int32_t block) {
    // Needs a copy already kept for `block` by ring_fill_keep_player.
    korvex_player_copy(engine.player, engine.block_players[block]);
    fill.controls = fill.block_controls[block];
}

void ring_fill_block(LiveEngine& engine, RingFill& fill) {
    int32_t block = fill.write_block;
    // Two int16 samples per frame, so block 3 of 884 frames starts at sample 5304.
    int16_t* pcm = engine.ring.get() + static_cast<size_t>(block) * engine.block_frames * 2;
    korvex_player_read(engine.player, pcm, static_cast<size_t>(engine.block_frames));
    LivePosition& filled = fill.blocks[block];
    // Taken after the read: the position at the block's end.
    korvex_player_position(engine.player, &filled.at);
    filled.frames = korvex_player_frames(engine.player);
    fill.write_block = block + 1 == LIVE_BLOCK_COUNT ? 0 : block + 1;
}

void ring_fill_keep_player(LiveEngine& engine, RingFill& fill, int32_t block) {
    // Of the same song as the player: copied without allocating.
    korvex_player_copy(engine.block_players[block], engine.player);
    // Kept beside the copy so that restoring the block brings back both player and controls.
    fill.block_controls[block] = fill.controls;
}
