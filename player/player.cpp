// Playback control. (Only the pieces other subsystems need first; the rest comes with the
// playback engine.)
#include "player/player.h"

#include "player/playback_engine.h"

void song_set_bpm(Song* song, int bpm) {
    song->bpm = bpm;
    // 0.4f and 0.001f are single-precision constants, widened; evaluated left to right.
    song->samples_per_tick =
        static_cast<int>(1000.0 / (bpm * static_cast<double>(0.4f)) * engine.MIX_RATE *
                         static_cast<double>(0.001f));
}

bool player_stop(Song* song) { return song != nullptr; }

void player_set_file_callbacks(StreamOpenFn open, StreamCloseFn close, StreamReadFn read,
                               StreamSeekFn seek, StreamTellFn tell) {
    if (open && close && read && seek && tell)
        engine.callbacks = {open, close, read, seek, tell};
    else
        engine.callbacks = {};
}
