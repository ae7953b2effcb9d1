// The main thread's side of the live engine: starting and stopping it, the requests it hands
// the output thread and the position it reads back.
#include "live/live_engine.h"

#include <cstring>

#include "live/output_thread.h"

namespace {

void free_block_players(LiveEngine& engine) {
    for (korvex_player*& copy : engine.block_players) {
        korvex_player_free(copy);
        copy = nullptr;
    }
}

} // namespace

void live_set_controls(LiveEngine& engine, uint32_t muted, double gain_db, bool loop) {
    engine.wanted_muted.store(muted, std::memory_order_relaxed);
    engine.wanted_gain_db.store(gain_db, std::memory_order_relaxed);
    engine.wanted_loop.store(loop ? 1 : 0, std::memory_order_relaxed);
}

namespace {

// Starts the output thread with `body` on a ring and a device made for `player`; with
// `following`, also one copy of the player per block, which that body renders again from.
bool start_with(LiveEngine& engine, korvex_player* player, void (*body)(void*), bool following) {
    live_stop(engine);
    engine.player = player;
    engine.block_frames = korvex_player_block_frames(player);
    engine.ring_frames = LIVE_BLOCK_COUNT * engine.block_frames;
    if (!audio_device_open(engine.device, korvex_player_sample_rate(player))) return false;
    engine.ring = std::make_unique<int16_t[]>(static_cast<size_t>(engine.ring_frames) * 2);
    // One player per block, made here: the output thread copies into them without allocating.
    for (korvex_player*& copy : engine.block_players) {
        if (!following) break;
        copy = korvex_player_clone(player);
        if (copy == nullptr) {
            free_block_players(engine);
            engine.ring.reset();
            audio_device_close(engine.device);
            std::strncpy(engine.device.error, "out of memory", sizeof engine.device.error - 1);
            return false;
        }
    }
    engine.stop_requested = 0;
    engine.seek_request = LIVE_NO_SEEK;
    engine.paused = 0;
    engine.ring_playing = 0;
    // Lowered before the thread exists, so that a stop cannot take a thread that has not begun
    // yet for one that has finished.
    engine.thread_finished = 0;
    if (!thread_start(engine.thread, body, &engine)) {
        // No thread, no fill: the device never got the ring.
        engine.thread_finished = 1;
        free_block_players(engine);
        engine.ring.reset();
        audio_device_close(engine.device);
        std::strncpy(engine.device.error, "no thread could be started to feed it",
                     sizeof engine.device.error - 1);
        return false;
    }
    // The caller may read the position and seek as soon as this returns: the ring is full and
    // the device plays it.
    while (engine.ring_playing.load(std::memory_order_acquire) == 0)
        thread_sleep_ms(1);
    return true;
}

} // namespace

bool live_start(LiveEngine& engine, korvex_player* player) {
    return start_with(engine, player, live_output_thread_body, false);
}

bool live_start_following(LiveEngine& engine, korvex_player* player) {
    return start_with(engine, player, live_output_thread_body_following, true);
}

void live_stop(LiveEngine& engine) {
    engine.stop_requested = 1;
    if (thread_joinable(engine.thread)) {
        while (!engine.thread_finished)
            thread_sleep_ms(10);
        thread_join(engine.thread);
    }
    // The player is the main thread's again. A seek the thread did not take still moves it.
    uint64_t pending = engine.seek_request.exchange(LIVE_NO_SEEK);
    if (pending != LIVE_NO_SEEK) korvex_player_seek_frames(engine.player, pending);
    if (engine.ring != nullptr) {
        audio_device_reset(engine.device);
        engine.ring.reset();
    }
    free_block_players(engine);
    audio_device_close(engine.device);
    engine.player = nullptr;
    position_record_publish(engine.heard, LivePosition{});
}

void live_seek(LiveEngine& engine, uint64_t frame) {
    if (!thread_joinable(engine.thread)) {
        korvex_player_seek_frames(engine.player, frame);
        return;
    }
    engine.seek_request.store(frame, std::memory_order_release);
}

void live_pause(LiveEngine& engine, bool paused) {
    engine.paused.store(paused ? 1 : 0);
    audio_device_pause(engine.device, paused);
}

uint64_t live_pending_seek(const LiveEngine& engine) {
    return engine.seek_request.load(std::memory_order_acquire);
}

LivePosition live_position(const LiveEngine& engine) {
    return position_record_read(engine.heard);
}

const char* live_device_error(const LiveEngine& engine) {
    return engine.device.error;
}
