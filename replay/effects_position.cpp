// Song position and speed effects: position jump, pattern break, pattern loop, pattern delay,
// set speed and BPM.
#include "player/player.h"
#include "replay/effects.h"
#include "replay/song_position.h"

void row_position_jump(RowContext& row) {
    Song& song = row.effect.song;
    int target = row.effect.cell.param;
    song.next_row = 0;
    song.next_order = target < song_order_count(song) ? target : 0;
    row.jump_seen = true;
}

// A break after a jump in an earlier channel of the row keeps the jump's order position.
void row_pattern_break(RowContext& row) {
    Song& song = row.effect.song;
    int target = param_x(row.effect.cell) * 10 + param_y(row.effect.cell);
    song.next_row = target > 63 ? 0 : target;
    if (row.jump_seen) return;
    song.next_order = song.order + 1;
    if (song.next_order >= song_order_count(song)) song.next_order = 0;
}

// Below 32 the parameter is the speed in ticks per row (0 included), from 32 on the BPM.
void row_set_speed(RowContext& row) {
    Song& song = row.effect.song;
    int param = row.effect.cell.param;
    if (param < 32)
        song.speed = param;
    else
        song_set_bpm(&song, param);
}

void row_pattern_loop(RowContext& row) {
    Song& song = row.effect.song;
    Channel& channel = row.effect.channel;
    int y = param_y(row.effect.cell);
    if (y == 0) {
        channel.loop_row = song.row;
        return;
    }
    if (channel.loop_count == 0)
        channel.loop_count = y;
    else
        channel.loop_count -= 1;
    if (channel.loop_count != 0) song.next_row = channel.loop_row;
}

void row_pattern_delay(RowContext& row) {
    row.effect.song.pattern_delay_ticks = param_y(row.effect.cell) * row.effect.song.speed;
}
