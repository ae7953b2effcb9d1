// Finding where a song ends: the point at which it would start to repeat.
#include "player/song_end.h"

#include <cstddef>

#include "replay/replay.h"
#include "replay/song_position.h"

namespace {

// Difference of neighbouring entries: with first_row 0, 64, 128, order 1 has 64 rows.
int rows_of(const SongEndWatch& watch, int order) {
    return watch.first_row[order + 1] - watch.first_row[order];
}

// Returns whether the row was already played, and marks it played. A position outside the table or
// the order's rows counts as unplayed and marks nothing. `auto` here is vector<bool>'s reference
// proxy, so the write lands in `played`.
bool mark_played(SongEndWatch& watch, int order, int row) {
    if (order < 0 || order >= ORDER_TABLE_SIZE || row < 0 || row >= rows_of(watch, order))
        return false;
    auto flag = watch.played[static_cast<size_t>(watch.first_row[order] + row)];
    bool seen = flag;
    flag = true;
    return seen;
}

} // namespace

void song_end_start(SongEndWatch& watch, const Song& song) {
    watch.first_row[0] = 0;
    // Running sums: each order's rows start where the previous order's end.
    for (int order = 0; order < ORDER_TABLE_SIZE; order++)
        watch.first_row[order + 1] = watch.first_row[order] + song_pattern_rows(song, order);
    watch.played.assign(static_cast<size_t>(watch.first_row[ORDER_TABLE_SIZE]), false);
    watch.last_order = 0;
    watch.end_time_ms = -1;
}

void song_end_observe(SongEndWatch& watch, const Replay& replay, bool row_tick, int32_t time_ms) {
    if (!row_tick || song_end_reached(watch)) return;
    bool repeats =
        mark_played(watch, replay.order, replay.row) || replay.order < watch.last_order;
    watch.last_order = replay.order;
    if (repeats) {
        watch.end_time_ms = time_ms;
        return;
    }
    // A pattern loop jumps back within the order position: its rows are played anew.
    if (replay.next_order < 0 && replay.next_row >= 0 && replay.next_row <= replay.row) {
        int rows = rows_of(watch, replay.order);
        for (int r = replay.next_row; r <= replay.row && r < rows; r++)
            watch.played[static_cast<size_t>(watch.first_row[replay.order] + r)] = false;
    }
}
