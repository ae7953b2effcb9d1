// Offline rendering: the block fill driven without a device, block by block in playing order.
#pragma once

#include <cstdint>

#include "player/playback_engine.h"

struct Song;

// One block as the device would play it.
struct RenderedBlock {
    const int16_t* pcm; // `frames` interleaved stereo frames, 16-bit
    int32_t frames;
    PositionRecord record; // the song position at the block's end
};

// Receives each block in turn; returns false to end the render there.
using BlockSink = bool (*)(const RenderedBlock& block, void* user);

// Plays `song` from its start into `sink`, block after block in exactly the order the device
// plays them, up to and including the first block whose record reaches `limit_ms` of song time.
// Any playback is stopped first and the engine is left stopped. False for a null song or sink,
// or when the sink ended the render.
bool render_offline(Song* song, int32_t limit_ms, BlockSink sink, void* user);
