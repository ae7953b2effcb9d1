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
    // The controls as the player has them: a new player's own (no channel muted, no gain
    // change, no loop) until the first block takes the main thread's.
    uint32_t muted = 0;
    double gain_db = 0.0;
    int32_t loop = 0;
};

// Gives the player the controls the main thread asked for, fills block `fill.write_block` of
// the ring and keeps its position; the next block is then the one to fill.
void ring_fill_block(LiveEngine& engine, RingFill& fill);
