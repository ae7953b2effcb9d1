// Where a playing song is, kept inside the song's data.
#include "replay/song_position.h"

#include <algorithm>

namespace {

// Null when the song has no patterns, when the order lies outside the order table, or when the
// table names a pattern number at or past pattern_count.
const Pattern* pattern_at(const Song& song, int order) {
    if (!song.patterns || order < 0 || order >= ORDER_TABLE_SIZE) return nullptr;
    int number = song.order_table[order];
    return number < song.pattern_count ? &song.patterns[number] : nullptr;
}

} // namespace

// A song_length past ORDER_TABLE_SIZE counts as ORDER_TABLE_SIZE, and a negative one counts as 0.
int song_order_count(const Song& song) {
    return std::clamp<int>(song.song_length, 0, ORDER_TABLE_SIZE);
}

int song_pattern_rows(const Song& song, int order) {
    const Pattern* pattern = pattern_at(song, order);
    return pattern ? std::max(pattern->rows, 0) : 0;
}

// With 3 order positions, order 2 is the last, so the next is restart_position if it lies in 0..2,
// and 0 otherwise.
int song_following_order(const Song& song, int order) {
    int count = song_order_count(song);
    if (order + 1 < count) return order + 1;
    return song.restart_position >= 0 && song.restart_position < count ? song.restart_position : 0;
}

const Cell* replay_row_cells(const Replay& replay) {
    const Song& song = *replay.song;
    const Pattern* pattern = pattern_at(song, replay.order);
    if (!pattern || !pattern->cells || song.channel_count <= 0) return nullptr;
    if (replay.row < 0 || replay.row >= pattern->rows) return nullptr;
    // Cells are stored row by row, channel_count per row, so with 4 channels row 5 starts at cell
    // 20.
    return pattern->cells + static_cast<size_t>(replay.row) * song.channel_count;
}
