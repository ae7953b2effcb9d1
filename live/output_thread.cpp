// The output thread: fills the ring and refills every block of it that the device has finished
// playing, and renders the blocks ahead again when the main thread asks for a seek or changes
// the controls.
#include "live/output_thread.h"

#include "live/live_shared.h"
#include "live/ring_cursor.h"
#include "live/ring_fill.h"
#include "platform/thread_priority.h"
#include "platform/threads.h"

namespace {

uint32_t ring_bytes(const LiveEngine& engine) {
    return static_cast<uint32_t>(engine.ring_frames) * AUDIO_BYTES_PER_FRAME;
}

// The block of the ring that the device plays at `cursor`.
int32_t block_at(const LiveEngine& engine, const RingCursor& cursor) {
    return static_cast<int32_t>(cursor.offset / AUDIO_BYTES_PER_FRAME) / engine.block_frames;
}

// Takes a seek the main thread asked for, if any: the player is moved and the ring rendered
// again from the block after the one being heard, so the device is never closed for a seek.
// Fills the next block of the ring. Without `Following` it takes the main thread's controls
// first (heard once the device reaches that block); with it, it keeps the player as it stands
// after the block, from which a change of the controls renders again.
template <bool Following> void fill_next(LiveEngine& engine, RingFill& fill) {
    if constexpr (!Following) ring_fill_controls(engine, fill);
    int32_t block = fill.write_block;
    ring_fill_block(engine, fill);
    if constexpr (Following) ring_fill_keep_player(engine, fill, block);
}

template <bool Following> void take_seek(LiveEngine& engine, RingFill& fill, RingCursor& cursor) {
    uint64_t frame = engine.seek_request.exchange(LIVE_NO_SEEK, std::memory_order_acq_rel);
    if (frame == LIVE_NO_SEEK) return;
    korvex_player_seek_frames(engine.player, frame);
    // The device is held while the ring ahead of it is rewritten: its callback reads a little
    // way beyond the count of bytes played, so no block ahead of that count is free while it
    // runs. Held, it plays what it already took (a few milliseconds).
    audio_device_pause(engine.device, true);
    // The device went on through the old blocks while the player was moved (a seek back renders
    // from the start): the new sound begins at the block after the one playing now.
    ring_cursor_advance(cursor, audio_device_bytes_played(engine.device), ring_bytes(engine));
    int32_t playing = block_at(engine, cursor);
    // The block playing now was filled before the seek and is heard with its own position; the
    // blocks after it are the moved player's, from which a change of controls renders again.
    position_record_publish(engine.heard, fill.blocks[playing]);
    if constexpr (Following) ring_fill_keep_player(engine, fill, playing);
    fill.write_block = playing + 1 == LIVE_BLOCK_COUNT ? 0 : playing + 1;
    // Every block but the one it plays, in the order it will reach them.
    for (int i = 1; i < LIVE_BLOCK_COUNT; ++i)
        fill_next<Following>(engine, fill);
    audio_device_ring_written(engine.device);
    audio_device_pause(engine.device, engine.paused.load() != 0);
}

// Takes controls the main thread changed: the blocks after the one being heard are rendered
// again with them, from the player as it stood after that block, so that they are heard from
// the next block on; every later block is the one an uninterrupted player with the new controls
// from there would give.
void take_controls(LiveEngine& engine, RingFill& fill, RingCursor& cursor) {
    if (!ring_controls_changed(engine, fill)) return;
    // Held, the device reads no byte of the ring and its count stands still: every block after
    // the one it plays is free to be rewritten.
    audio_device_hold(engine.device, true);
    ring_cursor_advance(cursor, audio_device_bytes_played(engine.device), ring_bytes(engine));
    int32_t playing = block_at(engine, cursor);
    position_record_publish(engine.heard, fill.blocks[playing]);
    ring_fill_restore(engine, fill, playing);
    ring_fill_controls(engine, fill);
    fill.write_block = playing + 1 == LIVE_BLOCK_COUNT ? 0 : playing + 1;
    for (int i = 1; i < LIVE_BLOCK_COUNT; ++i)
        fill_next<true>(engine, fill);
    audio_device_ring_written(engine.device);
    audio_device_hold(engine.device, false);
}

template <bool Following> void output_thread_body(void* argument) {
    LiveEngine& engine = *static_cast<LiveEngine*>(argument);
    thread_raise_priority();
    RingFill fill;
    ring_fill_controls(engine, fill);
    for (int i = 0; i < LIVE_BLOCK_COUNT; ++i)
        fill_next<Following>(engine, fill);
    position_record_publish(engine.heard, fill.blocks[0]);
    audio_device_play_loop(engine.device, engine.ring.get(), ring_bytes(engine));
    // live_start returns now, with block 0's position published and the device playing.
    engine.ring_playing.store(1, std::memory_order_release);
    RingCursor cursor = {0, 0};
    while (!engine.stop_requested) {
        take_seek<Following>(engine, fill, cursor);
        if constexpr (Following) take_controls(engine, fill, cursor);
        ring_cursor_advance(cursor, audio_device_bytes_played(engine.device), ring_bytes(engine));
        int32_t playing = block_at(engine, cursor);
        if (fill.write_block != playing) {
            // The device has left the blocks behind the one it plays: the position heard moves
            // on to it, and they are filled again, a lap ahead (never the block being played).
            position_record_publish(engine.heard, fill.blocks[playing]);
            while (fill.write_block != playing)
                fill_next<Following>(engine, fill);
            audio_device_ring_written(engine.device);
        }
        thread_sleep_ms(5);
    }
    engine.thread_finished = 1;
}

} // namespace

void live_output_thread_body(void* engine) {
    output_thread_body<false>(engine);
}

void live_output_thread_body_following(void* engine) {
    output_thread_body<true>(engine);
}
