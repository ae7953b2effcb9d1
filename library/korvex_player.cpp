// The public player: one playback of a song, read in any chunk sizes. Inside, the engine still
// renders whole blocks in its own order; reads are served from the current block.
#include <algorithm>
#include <cstring>
#include <new>

#include "library/api_records.h"

namespace {

void take_block(korvex_player& p, int16_t* pcm) {
    BlockPosition at = player_fill_block(p.player, pcm);
    p.position.order = at.order;
    p.position.row = at.row;
    p.position.pattern = at.pattern;
    p.position.time_ms = static_cast<uint32_t>(at.time_ms);
    p.position.ended = at.ended ? 1 : 0;
}

} // namespace

extern "C" {

korvex_player* korvex_player_create(const korvex_song* song) {
    if (song == nullptr) return nullptr;
    auto* p = new (std::nothrow) korvex_player;
    if (p == nullptr) return nullptr;
    try {
        p->song = song;
        player_start(p->player, *song->song);
    } catch (const std::bad_alloc&) {
        delete p;
        return nullptr;
    }
    p->block_used = BLOCK_FRAMES;
    p->position = {};
    return p;
}

void korvex_player_free(korvex_player* player) {
    delete player;
}

size_t korvex_player_read(korvex_player* player, int16_t* frames, size_t count) {
    if (player == nullptr || frames == nullptr) return 0;
    korvex_player& p = *player;
    size_t done = 0;
    while (done < count) {
        size_t left = count - done;
        if (p.block_used == BLOCK_FRAMES && left >= static_cast<size_t>(BLOCK_FRAMES)) {
            // A whole block wanted: rendered straight into the caller's buffer.
            take_block(p, frames + 2 * done);
            done += BLOCK_FRAMES;
            continue;
        }
        if (p.block_used == BLOCK_FRAMES) {
            take_block(p, p.block);
            p.block_used = 0;
        }
        size_t n = std::min(left, static_cast<size_t>(BLOCK_FRAMES - p.block_used));
        std::memcpy(frames + 2 * done, p.block + 2 * p.block_used, n * 2 * sizeof(int16_t));
        p.block_used += static_cast<int32_t>(n);
        done += n;
    }
    return count;
}

int korvex_player_seek(korvex_player* player, uint32_t time_ms) {
    if (player == nullptr) return 0;
    korvex_player& p = *player;
    // The voices' state at a block depends on every frame mixed before it, so the way there is
    // rendered, not skipped. Back, or to the start, means from the start.
    if (time_ms < p.position.time_ms || time_ms == 0) {
        player_start(p.player, *p.song->song);
        p.position = {};
    }
    p.block_used = BLOCK_FRAMES;
    while (p.position.time_ms < time_ms)
        take_block(p, p.block);
    return 1;
}

void korvex_player_position(const korvex_player* player, korvex_position* position) {
    if (position == nullptr) return;
    *position = player != nullptr ? player->position : korvex_position{};
}

} // extern "C"
