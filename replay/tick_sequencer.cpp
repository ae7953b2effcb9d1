// The tick sequencer: row ticks, the ticks between them, and the way through the order list.
#include "replay/tick_sequencer.h"

#include "replay/row_processing.h"
#include "replay/song.h"
#include "replay/song_position.h"
#include "replay/tick_effects.h"

namespace {

void row_tick(Song& song) {
    if (song.next_order >= 0) song.order = song.next_order;
    if (song.next_row >= 0) song.row = song.next_row;
    // A break or loop target at or past the end of its pattern ends that pattern: the song goes
    // on at the first row of the following order position.
    if (song.row >= song_pattern_rows(song, song.order)) {
        song.order = song_following_order(song, song.order);
        song.row = 0;
    }
    replay_process_row(song);
    if (song.next_row != -1) return;
    song.next_row = song.row + 1;
    if (song.next_row >= song_pattern_rows(song, song.order)) {
        song.next_order = song_following_order(song, song.order);
        song.next_row = 0;
    }
}

} // namespace

void song_tick(Song* song) {
    if (!song) return;
    if (song->tick != 0)
        replay_tick_effects(*song);
    else
        row_tick(*song);
    // A row lasts speed + pattern delay ticks; speed 0 makes every tick a row tick.
    song->tick += 1;
    if (song->tick >= song->speed + song->pattern_delay_ticks) {
        song->pattern_delay_ticks = 0;
        song->tick = 0;
    }
}
