// Where a playing song is: its order positions, the rows of their patterns and the cells of
// the current row, each kept inside the song's data whatever the module holds.
#pragma once

#include "replay/replay.h"
#include "module/song.h"

// Order positions that form the song: song_length, within 0..256.
int song_order_count(const Song& song);
// Rows of the pattern at an order position; 0 when that pattern does not exist.
int song_pattern_rows(const Song& song, int order);
// The order position that follows the last row of `order`: the next one, or the restart
// position after the last (order 0 when the restart position lies outside the song).
int song_following_order(const Song& song, int order);
// The cells of the playback's current row (`row` of the pattern at order position `order`), or
// null when the song has no such row.
const Cell* replay_row_cells(const Replay& replay);
