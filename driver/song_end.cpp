// Finding where a module from disk ends: the point at which it would start to repeat.
#include "driver/song_end.h"

#include <atomic>
#include <vector>

#include "replay/song.h"

namespace {

// The tick handler takes only the song, so the watcher of the one song being played lives
// here, beside the playback engine it serves.
struct SongEndWatch {
    TickHandler song_tick = nullptr;
    std::vector<std::vector<bool>> played; // [order position][row]
    int last_order = 0;
    std::atomic<int32_t> end_time_ms{-1};
};

SongEndWatch watch;

int pattern_rows_at(const Song* song, int order) {
    int pattern = song->order_table[order];
    return pattern < song->pattern_count ? song->patterns[pattern].rows : 0;
}

bool mark_played(int order, int row) {
    if (order < 0 || order >= ORDER_TABLE_SIZE) return false;
    std::vector<bool>& rows = watch.played[order];
    if (row < 0 || row >= static_cast<int>(rows.size())) return false;
    bool seen = rows[row];
    rows[row] = true;
    return seen;
}

void watched_tick(Song* song) {
    bool row_tick = song->tick == 0;
    int32_t now = song->time_ms;
    watch.song_tick(song);
    if (!row_tick || watch.end_time_ms.load(std::memory_order_relaxed) >= 0) return;

    bool repeats = mark_played(song->order, song->row) || song->order < watch.last_order;
    watch.last_order = song->order;
    if (repeats) {
        watch.end_time_ms.store(now, std::memory_order_release);
        return;
    }
    // A pattern loop jumps back within the order position: its rows are played anew.
    if (song->next_order < 0 && song->next_row >= 0 && song->next_row <= song->row) {
        std::vector<bool>& rows = watch.played[song->order];
        for (int r = song->next_row; r <= song->row && r < static_cast<int>(rows.size()); r++)
            rows[r] = false;
    }
}

} // namespace

void song_end_watch(Song* song) {
    watch.song_tick = song->tick_handler;
    watch.played.assign(ORDER_TABLE_SIZE, {});
    for (int order = 0; order < ORDER_TABLE_SIZE; order++)
        watch.played[order].assign(pattern_rows_at(song, order), false);
    watch.last_order = 0;
    watch.end_time_ms.store(-1);
    song->tick_handler = watched_tick;
}

int32_t song_end_time_ms() {
    return watch.end_time_ms.load(std::memory_order_acquire);
}
