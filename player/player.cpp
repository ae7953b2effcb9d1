// Playback control: starting and stopping a song, the tick length and the position getters.
#include "player/player.h"

#include <algorithm>
#include <chrono>

#include "player/playback_engine.h"

void song_set_bpm(Song* song, int bpm) {
    song->bpm = bpm;
    // A BPM of 0 (a damaged module) would make the tick endless; it ticks as slowly as BPM 1.
    int tempo = std::max(bpm, 1);
    // 0.4f and 0.001f are single-precision constants, widened; evaluated left to right.
    song->samples_per_tick = static_cast<int>(1000.0 / (tempo * static_cast<double>(0.4f)) *
                                              engine.MIX_RATE * static_cast<double>(0.001f));
}

void player_set_file_callbacks(StreamOpenFn open, StreamCloseFn close, StreamReadFn read,
                               StreamSeekFn seek, StreamTellFn tell) {
    if (open && close && read && seek && tell)
        engine.callbacks = {open, close, read, seek, tell};
    else
        engine.callbacks = {};
}

void player_compute_geometry() {
    engine.inv_rate = 1.0f / static_cast<float>(engine.MIX_RATE);
    // 20 ms of frames, rounded up to a multiple of 4.
    engine.block_frames = (engine.MIX_RATE * BLOCK_MS / 1000 + 3) & ~3;
    engine.ring_frames = engine.BUFFER_MS / BLOCK_MS * engine.block_frames * 2;
    engine.block_count = engine.ring_frames / engine.block_frames;
    engine.RAMP_FRAMES = engine.MIX_RATE * 128 / 44100;
    engine.inv_ramp = 1.0f / static_cast<float>(engine.RAMP_FRAMES);
}

void player_prepare(Song* song) {
    player_compute_geometry();
    for (int i = 0; i < VOICE_COUNT; ++i) {
        engine.voices[i] = Voice{};
        engine.voices[i].index = i;
        engine.voices[i].step = 1;
    }
    song->global_volume = song->default_global_volume;
    song->next_order = -1;
    song->next_row = -1;
    song->speed = song->default_speed;
    song->row = 0;
    song->order = 0;
    song->tick_samples_left = 0;
    song->tick = 0;
    song->pattern_delay_ticks = 0;
    song->time_ms = 0;
    song_set_bpm(song, song->default_bpm);
    int channels = std::clamp<int>(song->channel_count, 0, MAX_CHANNELS);
    for (int i = 0; i < channels; ++i) {
        engine.channels[i] = Channel{};
        engine.channels[i].voice = &engine.voices[i];
    }
    engine.current_song = song;
    engine.position_records = std::make_unique<PublishedRecord[]>(engine.block_count);
}

void player_allocate_ring() {
    size_t floats = static_cast<size_t>(engine.ring_frames) * 2;
    // 256 bytes of slack so that the working pointer can start on a 16-byte boundary.
    engine.mix_storage = std::make_unique<float[]>(floats + 64);
    uintptr_t start = reinterpret_cast<uintptr_t>(engine.mix_storage.get());
    engine.mix_buffer = engine.mix_storage.get() + ((16 - start % 16) % 16) / sizeof(float);
    engine.output_storage = std::make_unique<int16_t[]>(floats);
    engine.output_buffer = engine.output_storage.get();
}

bool player_start(Song* song) {
    if (song == nullptr) return false;
    player_stop(song);
    const FileCallbacks& c = engine.callbacks;
    if (!c.open || !c.close || !c.read || !c.seek || !c.tell) return false;
    player_prepare(song);
    // On failure the current song and the records stay until player_stop.
    if (!audio_device_open(engine.device)) return false;
    player_allocate_ring();
    for (int i = 0; i < engine.block_count; ++i)
        player_fill_block();
    audio_device_play_loop(engine.device, engine.output_buffer,
                           static_cast<uint32_t>(engine.ring_frames) * AUDIO_BYTES_PER_FRAME);
    engine.stop_requested = 0;
    // Lowered before the thread exists, so that a stop cannot take a thread that has not begun
    // yet for one that has finished.
    engine.thread_finished = 0;
    engine.thread = std::thread(player_output_thread, nullptr);
    return true;
}

bool player_stop(Song* song) {
    if (song == nullptr) return false;
    engine.stop_requested = 1;
    while (engine.mixing)
        std::this_thread::yield();
    if (engine.thread.joinable()) {
        while (!engine.thread_finished)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        engine.thread.join();
    }
    engine.mix_buffer = nullptr;
    engine.mix_storage.reset();
    if (engine.output_buffer != nullptr) {
        audio_device_reset(engine.device);
        engine.output_buffer = nullptr;
        engine.output_storage.reset();
    }
    engine.current_song = nullptr;
    engine.position_records.reset();
    audio_device_close(engine.device);
    engine.write_block = 0;
    engine.play_block = 0;
    return true;
}

PositionRecord player_get_position(Song* song) {
    if (song == nullptr || engine.position_records == nullptr) return {};
    // The output thread moves `play_block` on before it rewrites the old block's record, so a
    // record read while `play_block` stayed put is the one of the block being heard.
    for (;;) {
        int32_t block = engine.play_block;
        PositionRecord record = position_record_read(engine.position_records[block]);
        if (engine.play_block == block) return record;
    }
}

int32_t player_get_order(Song* song) {
    return player_get_position(song).order;
}
int32_t player_get_row(Song* song) {
    return player_get_position(song).row;
}
int32_t player_get_time_ms(Song* song) {
    return player_get_position(song).time_ms;
}

const char* player_device_error() {
    return engine.device.error;
}
