// What the public handles hold: a loaded song, and one playback of it with the block that its
// reads are taken from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "korvex/korvex.h"
#include "player/player.h"
#include "synth/program_data.h"
#include "synth/render_slots.h"

struct korvex_song {
    Song* song;               // owned; freed with the handle
    std::string warning;      // what the load overlooked, in one line; empty when nothing
    bool builtin;             // Korvex's own song, whose performance is the program's
    bool synthesized = false; // loaded with a program's sounds
    // The bits each sample was filled at (see SongSynthesis).
    std::vector<uint8_t> filled_bits;
    // Where the song ends, played to its end once on the first asking (every tick of the song),
    // then kept: the song time of its last block and the blocks to its end.
    mutable std::once_flag end_found;
    mutable uint32_t end_time_ms = 0;
    mutable int64_t end_blocks = 0;
};

struct korvex_program {
    ProgramData data;
};

struct korvex_slots {
    RenderSlots slots;
};

struct korvex_player {
    const korvex_song* song;
    Player player; // the playback, with the rules of where the performance ends
    int16_t block[MAX_BLOCK_FRAMES * 2]; // the block the next frames are read from; its floats
                                         // are in player.mix
    int32_t block_used;       // frames of it already read; player.block_frames: none left
    korvex_position position; // of the block that holds the last frame read
    // Each channel's mute and volume, which together make the player's channel gains.
    bool muted[MAX_CHANNELS];
    double channel_volume[MAX_CHANNELS];
};

// The player settings that `options` ask for, or the first value refused.
korvex_error api_player_settings(const korvex_player_options& options, PlayerSettings& settings);

// A gain in dB as the factor the player multiplies by.
float api_gain_factor(double gain_db);

// The caller's progress callback of a render, handed on through the render run's own.
struct ProgressRelay {
    void (*render_action)(int action, void* user);
    void* user;
};

inline void relay_action(int action, void* user) {
    const auto* relay = static_cast<const ProgressRelay*>(user);
    relay->render_action(action, relay->user);
}

// Copies `reason` into the caller's buffer: terminated, cut to `error_size`; nothing for a null
// buffer or a size of 0.
void api_report_error(const std::string& reason, char* error, size_t error_size);

// Wraps a loaded song in its handle; on failure (a null song, or no memory for the handle)
// reports `reason` and returns null.
korvex_song* api_wrap_song(Song* song, const std::string& reason, char* error, size_t error_size);
