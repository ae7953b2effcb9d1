// Starting and stopping playback, the block fill, the tick length and the position getters.
#pragma once

#include <cstdint>

#include "replay/file_callbacks.h"

struct Song;
struct PositionRecord;

// Starts playing `song` on the sound device; false for a null song, missing file callbacks, or
// a device that cannot be opened (then player_device_error() says why).
bool player_start(Song* song);
// Stops playback and releases the device, the thread and the buffers; false only for a null
// song. Safe to call when nothing plays.
bool player_stop(Song* song);
void song_set_bpm(Song* song, int bpm);
// Fills block `write_block` of the ring for the current song.
void player_fill_block();
// The output thread's body; the parameter is not used.
uint32_t player_output_thread(void* parameter);

// The order, row and song time of the block being heard; 0 for a null song or when no records
// exist.
int32_t player_get_order(Song* song);
int32_t player_get_row(Song* song);
int32_t player_get_time_ms(Song* song);
// All three from one and the same block's record (all zero for a null song or no records).
PositionRecord player_get_position(Song* song);

void player_set_file_callbacks(StreamOpenFn open, StreamCloseFn close, StreamReadFn read,
                               StreamSeekFn seek, StreamTellFn tell);

// Why the sound device could not be opened at the last player_start ("" if it could).
const char* player_device_error();

// Pieces of a start shared with offline rendering.
// Computes the ring geometry and the ramp length from the mix rate.
void player_compute_geometry();
// Resets voices, song position and channels for a fresh start of `song`, makes it the current
// song and allocates its position records.
void player_prepare(Song* song);
// Allocates the zero-filled mix and output buffers of the ring.
void player_allocate_ring();
