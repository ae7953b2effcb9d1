// The tick sequencer: row ticks, the ticks between them, and the way through the order list.
#include "replay/tick_sequencer.h"

#include "replay/row_processing.h"
#include "replay/replay.h"
#include "replay/song_position.h"
#include "replay/tick_effects.h"

namespace {

void row_tick(Replay& replay) {
    const Song& song = *replay.song;
    if (replay.next_order >= 0) replay.order = replay.next_order;
    if (replay.next_row >= 0) replay.row = replay.next_row;
    // A break or loop target at or past the end of its pattern ends that pattern: the song goes
    // on at the first row of the following order position.
    if (replay.row >= song_pattern_rows(song, replay.order)) {
        replay.order = song_following_order(song, replay.order);
        replay.row = 0;
    }
    replay_process_row(replay);
    if (replay.next_row != -1) return;
    replay.next_row = replay.row + 1;
    if (replay.next_row >= song_pattern_rows(song, replay.order)) {
        replay.next_order = song_following_order(song, replay.order);
        replay.next_row = 0;
    }
}

} // namespace

void replay_tick(Replay& replay) {
    if (replay.tick != 0)
        replay_tick_effects(replay);
    else
        row_tick(replay);
    // A row lasts speed + pattern delay ticks; speed 0 makes every tick a row tick.
    replay.tick += 1;
    if (replay.tick >= replay.speed + replay.pattern_delay_ticks) {
        replay.pattern_delay_ticks = 0;
        replay.tick = 0;
    }
}
