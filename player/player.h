// One playback of a song: the replay state, the block fill that interleaves ticks with mixing,
// the song time and the song-end watch. Everything a playback changes lives here.
#pragma once

#include <array>
#include <cstdint>

#include "korvex/korvex.h"
#include "player/mixer.h"
#include "player/performance.h"
#include "player/song_end.h"
#include "replay/replay.h"

// The engine renders 20 ms blocks, rounded up to a multiple of 4 frames: 884 at 44100 Hz.
constexpr int32_t BLOCK_MS = 20;
constexpr int32_t block_frames_at(int32_t rate) {
    return (rate * BLOCK_MS / 1000 + 3) & ~3;
}
constexpr int32_t BLOCK_FRAMES = block_frames_at(MIX_RATE);
constexpr int32_t MAX_BLOCK_FRAMES = block_frames_at(MAX_MIX_RATE);

// How a playback sounds. The defaults give the sound every player had before these settings.
struct PlayerSettings {
    int32_t rate = MIX_RATE; // MIN_MIX_RATE..MAX_MIX_RATE; fixed when the playback starts
    Interpolation interpolation = Interpolation::linear;
    float gain = 1.0f;       // times each mixed value, before the conversion to PCM
    float separation = 1.0f; // 0: both sides the mean of the two (mono) .. 1: as mixed
    std::array<float, MAX_CHANNELS> channel_gains = filled_channel_gains(); // 0: muted

    static constexpr std::array<float, MAX_CHANNELS> filled_channel_gains() {
        std::array<float, MAX_CHANNELS> gains{};
        for (float& g : gains)
            g = 1.0f;
        return gains;
    }
};

struct Player {
    PlayerSettings settings; // may change between blocks, apart from the rate
    int32_t block_frames;    // frames per block at the settings' rate
    float inv_rate;          // 1 / rate, as a float
    Replay replay;
    int tick_samples_left; // frames until the next tick
    int32_t time_ms;
    int64_t blocks; // blocks played (filled or skipped) since the start
    SongEndWatch end;
    PerformanceRules rules;
    // One block's accumulation floats; after a fill, the block's values as the PCM rounds them.
    alignas(16) float mix[MAX_BLOCK_FRAMES * 2];
    alignas(16) float scratch[MAX_BLOCK_FRAMES * 2]; // voices mixed at a channel gain
};

// Sets `player` up to play `song` from its start, in a performance that ends by `rules`, with
// `settings` (whose rate must lie in MIN_MIX_RATE..MAX_MIX_RATE).
void player_start(Player& player, const Song& song, PerformanceRules rules = {},
                  const PlayerSettings& settings = {});

// Renders the next block (player.block_frames stereo frames) into `pcm` and says where it
// leaves the song: the position after its last frame, and whether the performance is over with
// it. `pcm` may be null: the block's values are then only in player.mix.
korvex_position player_fill_block(Player& player, int16_t* pcm);

// Plays the next block's ticks without mixing: the position and song time move on exactly as in
// player_fill_block, the voices do not (the playback's sound is no longer exact afterwards).
korvex_position player_skip_block(Player& player);
