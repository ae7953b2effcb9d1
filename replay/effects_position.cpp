// Song position and speed effects: position jump, pattern break, pattern loop, pattern delay,
// set speed and BPM.
#include "replay/effects.h"
#include "replay/song_position.h"

void row_position_jump(RowContext& row) {
    Replay& replay = row.effect.replay;
    int target = row.effect.cell.param;
    replay.next_row = 0;
    replay.next_order = target < song_order_count(*replay.song) ? target : 0;
    row.jump_seen = true;
}

// A break after a jump in an earlier channel of the row keeps the jump's order position.
void row_pattern_break(RowContext& row) {
    Replay& replay = row.effect.replay;
    int target = param_x(row.effect.cell) * 10 + param_y(row.effect.cell);
    replay.next_row = target > 63 ? 0 : target;
    if (row.jump_seen) return;
    replay.next_order = replay.order + 1;
    if (replay.next_order >= song_order_count(*replay.song)) replay.next_order = 0;
}

// Below 32 the parameter is the speed in ticks per row (0 included), from 32 on the BPM.
void row_set_speed(RowContext& row) {
    Replay& replay = row.effect.replay;
    int param = row.effect.cell.param;
    if (param < 32)
        replay.speed = param;
    else
        replay_set_bpm(replay, param);
}

void row_pattern_loop(RowContext& row) {
    Replay& replay = row.effect.replay;
    Channel& channel = row.effect.channel;
    int y = param_y(row.effect.cell);
    if (y == 0) {
        channel.loop_row = replay.row;
        return;
    }
    if (channel.loop_count == 0)
        channel.loop_count = y;
    else
        channel.loop_count -= 1;
    if (channel.loop_count != 0) replay.next_row = channel.loop_row;
}

void row_pattern_delay(RowContext& row) {
    row.effect.replay.pattern_delay_ticks = param_y(row.effect.cell) * row.effect.replay.speed;
}
