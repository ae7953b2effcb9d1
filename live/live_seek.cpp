// Seeking inside the running device: the output thread moves the player and renders the ring
// again ahead of the block being heard, so the device is never closed for a seek.
#include "live/live_engine.h"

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

int32_t live_block_at(const LiveEngine& engine, const RingCursor& cursor) {
    return static_cast<int32_t>(cursor.offset / AUDIO_BYTES_PER_FRAME) / engine.block_frames;
}

void live_take_seek(LiveEngine& engine, RingCursor& cursor) {
    uint64_t frame = engine.seek_request.exchange(LIVE_NO_SEEK, std::memory_order_acq_rel);
    if (frame == LIVE_NO_SEEK) return;
    korvex_player_seek_frames(engine.player, frame);
    // The device is held while the ring ahead of it is rewritten: its callback reads a little
    // way beyond the count of bytes played, so no block ahead of that count is free while it
    // runs. Held, it plays what it already took (a few milliseconds).
    audio_device_pause(engine.device, true);
    // The device went on through the old blocks while the player was moved (a seek back renders
    // from the start): the new sound begins at the block after the one playing now.
    uint32_t ring_bytes = static_cast<uint32_t>(engine.ring_frames) * AUDIO_BYTES_PER_FRAME;
    ring_cursor_advance(cursor, audio_device_bytes_played(engine.device), ring_bytes);
    int32_t playing = live_block_at(engine, cursor);
    // The blocks passed meanwhile were heard with their own records; the getters move to the
    // one playing before any record ahead of it is rewritten.
    engine.play_block.store(playing, std::memory_order_release);
    engine.write_block = playing + 1 == LIVE_BLOCK_COUNT ? 0 : playing + 1;
    // Every block but the one it plays, in the order it will reach them.
    for (int i = 1; i < LIVE_BLOCK_COUNT; ++i)
        live_fill_block(engine);
    audio_device_ring_written(engine.device);
    audio_device_pause(engine.device, engine.paused.load() != 0);
}
