// Starting and stopping playback, the block fill, the tick length and the position getters.
#pragma once

#include <cstdint>

#include "replay/file_callbacks.h"

struct Song;

bool player_start(Song* song);
bool player_stop(Song* song);
void song_set_bpm(Song* song, int bpm);
void player_fill_block();
int32_t player_get_order(Song* song);
int32_t player_get_row(Song* song);
int32_t player_get_time_ms(Song* song);
void player_set_file_callbacks(StreamOpenFn open, StreamCloseFn close, StreamReadFn read,
                               StreamSeekFn seek, StreamTellFn tell);
