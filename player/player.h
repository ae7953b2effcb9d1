// One playback of a song: the replay state, the block fill that interleaves ticks with mixing,
// the song time and the song-end watch. Everything a playback changes lives here.
#pragma once

#include <cstdint>

#include "korvex/korvex.h"
#include "player/performance.h"
#include "player/song_end.h"
#include "replay/replay.h"

// The engine renders 20 ms blocks, rounded up to a multiple of 4 frames: 884 at 44100 Hz.
constexpr int32_t BLOCK_MS = 20;
constexpr int32_t BLOCK_FRAMES = (MIX_RATE * BLOCK_MS / 1000 + 3) & ~3;

struct Player {
    Replay replay;
    int tick_samples_left; // frames until the next tick
    int32_t time_ms;
    int64_t blocks; // blocks played (filled or skipped) since the start
    SongEndWatch end;
    PerformanceRules rules;
    alignas(16) float mix[BLOCK_FRAMES * 2]; // one block's accumulation floats
};

// Sets `player` up to play `song` from its start, in a performance that ends by `rules`.
void player_start(Player& player, const Song& song, PerformanceRules rules = {});

// Renders the next block (BLOCK_FRAMES stereo frames) into `pcm` and says where it leaves the
// song: the position after its last frame, and whether the performance is over with it.
korvex_position player_fill_block(Player& player, int16_t* pcm);

// Plays the next block's ticks without mixing: the position and song time move on exactly as in
// player_fill_block, the voices do not (the playback's sound is no longer exact afterwards).
korvex_position player_skip_block(Player& player);
