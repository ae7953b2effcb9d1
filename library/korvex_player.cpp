// The public player: one performance of a song, read in any chunk sizes. Inside, the engine
// still renders whole blocks in its own order; reads are served from the current block.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "library/api_records.h"

namespace {

// The built-in song's performance is the program's: 120 s of song time, on past the song's
// end. A module plays to its end with no limit of song time; the performance rules stop one
// that never ends after six hours of audio, which one WAV file still holds.
constexpr double BUILTIN_SECONDS = 120.0;

void take_block(korvex_player& p, int16_t* pcm) {
    p.position = player_fill_block(p.player, pcm);
}

// Starts (or starts again) the performance from the song's start, with the rules and the
// settings it has.
void restart(korvex_player& p) {
    PerformanceRules rules = p.player.rules;
    PlayerSettings settings = p.player.settings;
    player_start(p.player, *p.song->song, rules, settings);
    p.block_used = p.player.block_frames;
    p.position = {};
}

// Makes sure the current block has frames left to read, rendering the next one if not.
void ensure_block(korvex_player& p) {
    if (p.block_used < p.player.block_frames) return;
    take_block(p, p.block);
    p.block_used = 0;
}

} // namespace

extern "C" {

namespace {

void options_for(bool builtin, korvex_player_options* options) {
    *options = {};
    options->size = sizeof *options;
    options->seconds = builtin ? BUILTIN_SECONDS : 0;
    options->loop = builtin ? 1 : 0;
    options->sample_rate = KORVEX_SAMPLE_RATE;
    options->interpolation = KORVEX_INTERPOLATION_LINEAR;
    options->gain_db = 0.0;
    options->stereo_separation = 100;
}

} // namespace

void korvex_player_options_default(const korvex_song* song, korvex_player_options* options) {
    if (options != nullptr) options_for(song != nullptr && song->builtin, options);
}

void korvex_player_options_builtin(korvex_player_options* options) {
    if (options != nullptr) options_for(true, options);
}

korvex_error korvex_player_options_check(const korvex_player_options* options) {
    if (options == nullptr) return KORVEX_ERROR_NULL;
    if (options->size == 0) return KORVEX_ERROR_RECORD_SIZE;
    korvex_player_options chosen;
    korvex_player_options_default(nullptr, &chosen);
    std::memcpy(&chosen, options, std::min(options->size, sizeof chosen));
    PlayerSettings settings;
    return api_player_settings(chosen, settings);
}

korvex_player* korvex_player_create_with(const korvex_song* song,
                                         const korvex_player_options* options) {
    if (song == nullptr) return nullptr;
    // Fields beyond what the caller's record holds keep their defaults.
    korvex_player_options chosen;
    korvex_player_options_default(song, &chosen);
    if (options != nullptr) {
        if (options->size == 0) return nullptr;
        std::memcpy(&chosen, options, std::min(options->size, sizeof chosen));
    }
    PlayerSettings settings;
    if (api_player_settings(chosen, settings) != KORVEX_OK) return nullptr;
    auto* p = new (std::nothrow) korvex_player;
    if (p == nullptr) return nullptr;
    p->song = song;
    p->player.rules = performance_rules(chosen.seconds, chosen.loop != 0);
    p->player.settings = settings;
    for (int c = 0; c < MAX_CHANNELS; ++c) {
        p->muted[c] = false;
        p->channel_volume[c] = 1.0;
    }
    try {
        restart(*p);
    } catch (const std::bad_alloc&) {
        delete p;
        return nullptr;
    }
    return p;
}

korvex_player* korvex_player_create(const korvex_song* song) {
    return korvex_player_create_with(song, nullptr);
}

void korvex_player_free(korvex_player* player) {
    delete player;
}

korvex_player* korvex_player_clone(const korvex_player* player) {
    if (player == nullptr) return nullptr;
    try {
        return new korvex_player(*player);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

korvex_error korvex_player_copy(korvex_player* to, const korvex_player* from) {
    if (to == nullptr || from == nullptr) return KORVEX_ERROR_NULL;
    if (to == from) return KORVEX_OK;
    // Every field is a value but the song end watch's row flags, a vector as long as the song's
    // rows: of the same song it is copied into the memory `to` already holds. Copied into a
    // spare first, so that `to` stays whole when that memory cannot be had.
    if (to->player.end.played.size() != from->player.end.played.size()) {
        try {
            std::vector<bool> rows = from->player.end.played;
            to->player.end.played.swap(rows);
        } catch (const std::bad_alloc&) {
            return KORVEX_ERROR_MEMORY;
        }
    }
    *to = *from;
    return KORVEX_OK;
}

size_t korvex_player_read(korvex_player* player, int16_t* frames, size_t count) {
    if (player == nullptr || frames == nullptr) return 0;
    korvex_player& p = *player;
    const int32_t block_frames = p.player.block_frames;
    size_t done = 0;
    while (done < count) {
        size_t left = count - done;
        if (p.block_used == block_frames && left >= static_cast<size_t>(block_frames)) {
            // A whole block wanted: rendered straight into the caller's buffer.
            take_block(p, frames + 2 * done);
            done += block_frames;
            continue;
        }
        ensure_block(p);
        size_t n = std::min(left, static_cast<size_t>(block_frames - p.block_used));
        std::memcpy(frames + 2 * done, p.block + 2 * p.block_used, n * 2 * sizeof(int16_t));
        p.block_used += static_cast<int32_t>(n);
        done += n;
    }
    return count;
}

size_t korvex_player_read_float(korvex_player* player, float* frames, size_t count) {
    if (player == nullptr || frames == nullptr) return 0;
    korvex_player& p = *player;
    size_t done = 0;
    while (done < count) {
        ensure_block(p);
        size_t n =
            std::min(count - done, static_cast<size_t>(p.player.block_frames - p.block_used));
        // The block's values before their rounding to 16 bits, over 32768 (exact: a power of 2).
        const float* mixed = p.player.mix + 2 * static_cast<size_t>(p.block_used);
        for (size_t i = 0; i < 2 * n; ++i)
            frames[2 * done + i] = mixed[i] * (1.0f / 32768.0f);
        p.block_used += static_cast<int32_t>(n);
        done += n;
    }
    return count;
}

int korvex_player_sample_rate(const korvex_player* player) {
    return player != nullptr ? player->player.settings.rate : 0;
}

int korvex_player_block_frames(const korvex_player* player) {
    return player != nullptr ? player->player.block_frames : 0;
}

int korvex_player_seek(korvex_player* player, uint32_t time_ms) {
    if (player == nullptr) return 0;
    korvex_player& p = *player;
    // The voices' state at a block depends on every frame mixed before it, so the way there is
    // rendered, not skipped. Back, or to the start, means from the start.
    if (time_ms < p.position.time_ms || time_ms == 0) restart(p);
    p.block_used = p.player.block_frames;
    // Not beyond the performance's last block: a seek past the end stops there.
    while (p.position.time_ms < time_ms && !p.position.ended)
        take_block(p, p.block);
    return 1;
}

int korvex_player_seek_frames(korvex_player* player, uint64_t frame) {
    if (player == nullptr) return 0;
    korvex_player& p = *player;
    const int32_t block_frames = p.player.block_frames;
    // The frame is `offset` frames into the engine's block number `block` (from 0).
    uint64_t block = frame / block_frames;
    auto offset = static_cast<int32_t>(frame % block_frames);
    // The block is at hand when it is the last one rendered and a read left it in p.block (a
    // read of whole blocks renders them straight into the caller's buffer).
    bool at_hand = offset > 0 && p.block_used < block_frames &&
                   static_cast<uint64_t>(p.player.blocks) == block + 1;
    if (!at_hand) {
        // As for a seek in song time, the way there is rendered; back means from the start.
        if (static_cast<uint64_t>(p.player.blocks) > block) restart(p);
        p.block_used = block_frames;
        // Not beyond the performance's last block: a seek past the end stops there.
        while (static_cast<uint64_t>(p.player.blocks) < block && !p.position.ended)
            take_block(p, p.block);
        if (static_cast<uint64_t>(p.player.blocks) < block) return 1;
        if (offset > 0) take_block(p, p.block);
    }
    if (offset > 0) p.block_used = offset;
    return 1;
}

uint64_t korvex_player_frames(const korvex_player* player) {
    if (player == nullptr) return 0;
    // Every block rendered, less what is left unread of the last one.
    uint64_t block_frames = static_cast<uint64_t>(player->player.block_frames);
    return static_cast<uint64_t>(player->player.blocks) * block_frames -
           (block_frames - static_cast<uint64_t>(player->block_used));
}

void korvex_player_position(const korvex_player* player, korvex_position* position) {
    if (position == nullptr) return;
    *position = player != nullptr ? player->position : korvex_position{};
}

} // extern "C"
