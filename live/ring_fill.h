// Filling the ring's blocks from the player. Run on the output thread alone, which owns the
// player from its start until it is joined.
#pragma once

#include <cstdint>

#include "live/live_shared.h"

// The controls a player plays with, as the main thread sets them (live_set_controls).
struct LiveControls {
    uint32_t muted = 0; // bit c: channel c
    double gain_db = 0.0;
    int32_t loop = 0;
};

// The output thread's own record of the ring, kept on its stack.
struct RingFill {
    int32_t write_block = 0; // the next block to fill
    // Each block's position as the player reported it once the block was filled.
    LivePosition blocks[LIVE_BLOCK_COUNT] = {};
    // The controls the player has: a new player's own (no channel muted, no gain change, no
    // loop) until ring_fill_controls gives it the main thread's.
    LiveControls controls;
    // The controls each block was filled with, which its copy of the player keeps.
    LiveControls block_controls[LIVE_BLOCK_COUNT] = {};
};

// Whether the main thread asks for controls other than those the player has.
bool ring_controls_changed(const LiveEngine& engine, const RingFill& fill);
// Gives the player those of the controls the main thread asks for that it does not have.
void ring_fill_controls(LiveEngine& engine, RingFill& fill);
// Puts the player back as it stood once block `block` was filled, with that block's controls.
void ring_fill_restore(LiveEngine& engine, RingFill& fill, int32_t block);
// Fills block `fill.write_block` of the ring and keeps its position; the next block is then the
// one to fill.
void ring_fill_block(LiveEngine& engine, RingFill& fill);
// Keeps the player as it stands now and its controls as those of block `block`, the one just
// filled or the one being heard (after live_start_following).
void ring_fill_keep_player(LiveEngine& engine, RingFill& fill, int32_t block);
