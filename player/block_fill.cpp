// The block fill: replay ticks interleaved with mixing, one block of the ring at a time.
#include <algorithm>

#include "player/mixer.h"
#include "player/playback_engine.h"
#include "player/player.h"

void player_fill_block() {
    Song* song = engine.current_song;
    if (song == nullptr || engine.mix_buffer == nullptr) return;
    int32_t block = engine.write_block;
    int32_t frames = engine.block_frames;
    size_t first = static_cast<size_t>(block) * frames * 2;
    float* mix = engine.mix_buffer + first;
    std::fill(mix, mix + static_cast<size_t>(frames) * 2, 0.0f);

    int32_t done = 0;
    int left = song->tick_samples_left;
    while (done < frames) {
        if (left <= 0) {
            if (song->tick_handler != nullptr) song->tick_handler(song);
            // Read after the tick: a tempo change made in it already sets this tick's length.
            left = std::max(song->samples_per_tick, 1);
        }
        int32_t n = std::min(left, frames - done);
        mixer_mix(mix + static_cast<size_t>(done) * 2, n);
        done += n;
        left -= n;
        // Each piece's milliseconds are truncated on their own: the song time runs behind.
        song->time_ms += static_cast<int>(n * static_cast<double>(engine.inv_rate) * 1000.0);
    }
    position_record_publish(
        engine.position_records[block],
        {static_cast<uint8_t>(song->order), static_cast<uint8_t>(song->row), song->time_ms});
    song->tick_samples_left = left;
    mixer_to_pcm16(engine.output_buffer + first, mix, frames);
    engine.write_block = block + 1 == engine.block_count ? 0 : block + 1;
}
