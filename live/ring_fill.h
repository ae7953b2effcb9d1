// Filling the ring's blocks from the player. Run on the output thread alone, which owns the
// player from its start until it is joined.
#pragma once

#include <cstdint>

#include "live/live_shared.h"

// The output thread's own record of the ring, kept on its stack.
struct RingFill {
    int32_t write_block = 0; // the next block to fill
    // Each block's position as the player reported it once the block was filled.
    LivePosition blocks[LIVE_BLOCK_COUNT] = {};
    // The controls the player has, as ring_fill_controls last gave them.
    uint32_t muted = 0;
    double gain_db = 0.0;
    int32_t loop = 0;
};

// Whether the main thread asks for controls other than those the player has.
bool ring_controls_changed(const LiveEngine& engine, const RingFill& fill);
// Gives the player the controls the main thread asks for, every one of them (the player may be
// one put back from a block's copy, with the controls of its time).
void ring_fill_controls(LiveEngine& engine, RingFill& fill);
// Fills block `fill.write_block` of the ring, keeps its position and the player as it stands
// after it; the next block is then the one to fill.
void ring_fill_block(LiveEngine& engine, RingFill& fill);
