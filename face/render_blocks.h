// A performance rendered offline: block after block exactly as the device would play them, up
// to and including the block with which it is over. korvex --render, the tiny players' PCM and
// the web renderer take their blocks from here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "korvex/korvex.h"

// One block as it leaves the player: its 16-bit stereo frames and where the performance is at
// its end.
struct RenderedBlock {
    const int16_t* pcm;
    size_t bytes;
    korvex_position at;
};

// Renders `player`'s performance from where it stands, handing each block to `take(block,
// user)`; stops early when `take` returns false. The blocks handed over.
int render_blocks(korvex_player* player, bool (*take)(const RenderedBlock& block, void* user),
                  void* user);
