// Finding where a song ends: the point at which it would start to repeat.
#include "player/song_end.h"

#include "replay/replay.h"
#include "replay/song_position.h"

namespace {

bool mark_played(SongEndWatch& watch, int order, int row) {
    if (order < 0 || order >= static_cast<int>(watch.played.size())) return false;
    std::vector<bool>& rows = watch.played[order];
    if (row < 0 || row >= static_cast<int>(rows.size())) return false;
    bool seen = rows[row];
    rows[row] = true;
    return seen;
}

} // namespace

void song_end_start(SongEndWatch& watch, const Song& song) {
    watch.played.assign(ORDER_TABLE_SIZE, {});
    for (int order = 0; order < ORDER_TABLE_SIZE; order++)
        watch.played[order].assign(song_pattern_rows(song, order), false);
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
        std::vector<bool>& rows = watch.played[replay.order];
        for (int r = replay.next_row; r <= replay.row && r < static_cast<int>(rows.size()); r++)
            rows[r] = false;
    }
}
