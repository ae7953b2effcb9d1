// The output thread: refills every block of the ring that the device has finished playing.
#include "live/live_engine.h"
#include "platform/thread_priority.h"
#include "platform/threads.h"

void live_output_thread(LiveEngine& engine) {
    thread_raise_priority();
    engine.thread_finished = 0;
    RingCursor cursor = {0, 0};
    uint32_t ring_bytes = static_cast<uint32_t>(engine.ring_frames) * AUDIO_BYTES_PER_FRAME;
    while (!engine.stop_requested) {
        live_take_seek(engine, cursor);
        ring_cursor_advance(cursor, audio_device_bytes_played(engine.device), ring_bytes);
        int32_t playing = live_block_at(engine, cursor);
        bool rewritten = false;
        // Everything behind the play cursor, never the block being played.
        while (engine.write_block != playing) {
            // The device has left this block and plays the next one: the getters move on
            // before the refill rewrites this block's record with a time a lap ahead.
            int32_t next = engine.play_block + 1;
            engine.play_block = next == LIVE_BLOCK_COUNT ? 0 : next;
            live_fill_block(engine);
            rewritten = true;
        }
        if (rewritten) audio_device_ring_written(engine.device);
        thread_sleep_ms(5);
    }
    engine.thread_finished = 1;
}
