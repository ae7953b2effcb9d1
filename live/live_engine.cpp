// Starting and stopping the live engine, the block fill of its ring and the position getter.
#include "live/live_engine.h"

#include <cstring>

void live_output_thread_body(void* engine) {
    live_output_thread(*static_cast<LiveEngine*>(engine));
}

namespace {

// Gives the player the controls the main thread asked for.
void take_controls(LiveEngine& engine) {
    uint32_t muted = engine.wanted_muted.load(std::memory_order_relaxed);
    double gain = engine.wanted_gain_db.load(std::memory_order_relaxed);
    int32_t loop = engine.wanted_loop.load(std::memory_order_relaxed);
    if (muted != engine.muted) {
        for (int c = 0; c < KORVEX_MAX_CHANNELS; ++c)
            if ((muted ^ engine.muted) >> c & 1)
                korvex_player_set_channel_mute(engine.player, c, static_cast<int>(muted >> c & 1));
        engine.muted = muted;
    }
    if (gain != engine.gain_db) {
        korvex_player_set_gain(engine.player, gain);
        engine.gain_db = gain;
    }
    if (loop != engine.loop) {
        korvex_player_set_loop(engine.player, loop);
        engine.loop = loop;
    }
}

} // namespace

void live_set_controls(LiveEngine& engine, uint32_t muted, double gain_db, bool loop) {
    engine.wanted_muted.store(muted, std::memory_order_relaxed);
    engine.wanted_gain_db.store(gain_db, std::memory_order_relaxed);
    engine.wanted_loop.store(loop ? 1 : 0, std::memory_order_relaxed);
}

void live_fill_block(LiveEngine& engine) {
    take_controls(engine);
    int32_t block = engine.write_block;
    int16_t* pcm = engine.ring.get() + static_cast<size_t>(block) * engine.block_frames * 2;
    korvex_player_read(engine.player, pcm, static_cast<size_t>(engine.block_frames));
    korvex_position at;
    korvex_player_position(engine.player, &at);
    uint64_t frames = korvex_player_frames(engine.player);
    // The block's previous record is no longer read as the one being heard (the output thread
    // moved play_block on first); the fence keeps these stores after that move.
    std::atomic_thread_fence(std::memory_order_release);
    PublishedPosition& record = engine.position_records[block];
    record.order.store(at.order, std::memory_order_relaxed);
    record.row.store(at.row, std::memory_order_relaxed);
    record.pattern.store(at.pattern, std::memory_order_relaxed);
    record.time_ms.store(at.time_ms, std::memory_order_relaxed);
    record.ended.store(at.ended, std::memory_order_relaxed);
    record.speed.store(at.speed, std::memory_order_relaxed);
    record.bpm.store(at.bpm, std::memory_order_relaxed);
    record.frames.store(frames, std::memory_order_relaxed);
    engine.write_block = block + 1 == LIVE_BLOCK_COUNT ? 0 : block + 1;
}

bool live_start(LiveEngine& engine, korvex_player* player) {
    live_stop(engine);
    engine.player = player;
    engine.position_records = std::make_unique<PublishedPosition[]>(LIVE_BLOCK_COUNT);
    engine.block_frames = korvex_player_block_frames(player);
    engine.ring_frames = LIVE_BLOCK_COUNT * engine.block_frames;
    if (!audio_device_open(engine.device, korvex_player_sample_rate(player))) return false;
    engine.ring = std::make_unique<int16_t[]>(static_cast<size_t>(engine.ring_frames) * 2);
    for (int i = 0; i < LIVE_BLOCK_COUNT; ++i)
        live_fill_block(engine);
    audio_device_play_loop(engine.device, engine.ring.get(),
                           static_cast<uint32_t>(engine.ring_frames) * AUDIO_BYTES_PER_FRAME);
    engine.stop_requested = 0;
    engine.seek_request = LIVE_NO_SEEK;
    engine.paused = 0;
    // Lowered before the thread exists, so that a stop cannot take a thread that has not begun
    // yet for one that has finished.
    engine.thread_finished = 0;
    if (!thread_start(engine.thread, live_output_thread_body, &engine)) {
        // No thread, no refills: the ring would loop its first second forever.
        engine.thread_finished = 1;
        audio_device_reset(engine.device);
        engine.ring.reset();
        audio_device_close(engine.device);
        std::strncpy(engine.device.error, "no thread could be started to feed it",
                     sizeof engine.device.error - 1);
        return false;
    }
    return true;
}

void live_stop(LiveEngine& engine) {
    engine.stop_requested = 1;
    if (thread_joinable(engine.thread)) {
        while (!engine.thread_finished)
            thread_sleep_ms(10);
        thread_join(engine.thread);
    }
    // A seek the thread did not take still moves the player.
    uint64_t pending = engine.seek_request.exchange(LIVE_NO_SEEK);
    if (pending != LIVE_NO_SEEK) korvex_player_seek_frames(engine.player, pending);
    if (engine.ring != nullptr) {
        audio_device_reset(engine.device);
        engine.ring.reset();
    }
    engine.position_records.reset();
    audio_device_close(engine.device);
    engine.player = nullptr;
    engine.write_block = 0;
    engine.play_block = 0;
}

LivePosition live_position(const LiveEngine& engine) {
    if (engine.position_records == nullptr) return {};
    // The output thread moves `play_block` on before it rewrites the old block's record, so a
    // record read while `play_block` stayed put is the one of the block being heard.
    for (;;) {
        int32_t block = engine.play_block.load(std::memory_order_acquire);
        const PublishedPosition& record = engine.position_records[block];
        LivePosition heard{{record.order.load(std::memory_order_relaxed),
                            record.row.load(std::memory_order_relaxed),
                            record.pattern.load(std::memory_order_relaxed),
                            record.time_ms.load(std::memory_order_relaxed),
                            record.ended.load(std::memory_order_relaxed),
                            record.speed.load(std::memory_order_relaxed),
                            record.bpm.load(std::memory_order_relaxed)},
                           record.frames.load(std::memory_order_relaxed)};
        std::atomic_thread_fence(std::memory_order_acquire);
        if (engine.play_block.load(std::memory_order_relaxed) == block) return heard;
    }
}

const char* live_device_error(const LiveEngine& engine) {
    return engine.device.error;
}
