// The live engine: a ring of blocks that the sound device plays in an endless loop, an output
// thread that refills every block the device has left from a korvex player, and the position
// records through which the main thread learns what is being heard.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "korvex/korvex.h"
#include "live/ring_cursor.h"
#include "platform/audio_device.h"
#include "platform/threads.h"

constexpr int32_t LIVE_BUFFER_MS = 1000;
constexpr int32_t LIVE_BLOCK_MS = 20;
// Two buffers' worth of 20 ms blocks: 100 blocks (of 884 frames at 44100 Hz).
constexpr int32_t LIVE_BLOCK_COUNT = LIVE_BUFFER_MS / LIVE_BLOCK_MS * 2;
constexpr int32_t LIVE_RING_FRAMES = LIVE_BLOCK_COUNT * KORVEX_BLOCK_FRAMES; // at 44100 Hz

// One block's position, written by the output thread while the main thread may read it: every
// field goes through an atomic, and a reader tells a record being rewritten by the block number
// (see live_position).
struct PublishedPosition {
    std::atomic<int> order{0}, row{0}, pattern{0};
    std::atomic<uint32_t> time_ms{0};
    std::atomic<int> ended{0};
    std::atomic<int> speed{0}, bpm{0};
    std::atomic<uint64_t> frames{0}; // read from the player through the block's end
};

// What is being heard: the block's position, and the player's frames through its end (real
// time: frames over KORVEX_SAMPLE_RATE).
struct LivePosition {
    korvex_position at;
    uint64_t frames;
};

// No seek waits for the output thread.
constexpr uint64_t LIVE_NO_SEEK = UINT64_MAX;

struct LiveEngine {
    korvex_player* player = nullptr; // the caller's; read only by the output thread while it runs
    // One record per block, zero at start.
    std::unique_ptr<PublishedPosition[]> position_records;
    // The 16-bit PCM ring that the device plays.
    std::unique_ptr<int16_t[]> ring;
    int32_t block_frames = KORVEX_BLOCK_FRAMES; // the player's blocks, at its rate
    int32_t ring_frames = LIVE_RING_FRAMES;     // LIVE_BLOCK_COUNT of them
    AudioDevice device;
    int32_t write_block = 0; // the next block to fill; the output thread's own while it runs
    std::atomic<int32_t> play_block{0}; // the block being heard, read by the getters
    // What the main thread asks of the player while the output thread owns it: taken over by
    // the output thread before the next block it fills.
    std::atomic<uint32_t> wanted_muted{0}; // bit c: channel c muted
    std::atomic<double> wanted_gain_db{0.0};
    std::atomic<int32_t> wanted_loop{0};
    uint32_t muted = 0; // as the player has them, the output thread's own while it runs
    double gain_db = 0.0;
    int32_t loop = 0;
    // Hand-over between the main thread and the output thread.
    std::atomic<uint8_t> stop_requested{0};
    std::atomic<uint8_t> thread_finished{1};
    // The frame of the performance that the output thread is to go to, or LIVE_NO_SEEK.
    std::atomic<uint64_t> seek_request{LIVE_NO_SEEK};
    std::atomic<uint8_t> paused{0}; // the listener's pause (live_pause)
    PlatformThread thread;
};

// Asks for the player's muted channels, gain and looping to change from the next block the
// output thread fills (the ring still holds about two seconds rendered before).
// Called before the first start with the player's own values (a value that differs from the
// player's is set on it before the first block).
void live_set_controls(LiveEngine& engine, uint32_t muted, double gain_db, bool loop);

// Opens the sound device, fills the whole ring from `player` and starts the output thread.
// False when the device cannot be opened (live_device_error says why); the engine then holds
// its records, all zero, until live_stop.
bool live_start(LiveEngine& engine, korvex_player* player);
// Stops the thread and the device and releases the ring and the records. Safe when nothing
// plays.
void live_stop(LiveEngine& engine);
// Fills block `write_block` of the ring from the player and publishes its record.
void live_fill_block(LiveEngine& engine);
// Asks the output thread to go to `frame` of the performance while the device plays on: the
// blocks after the one being heard are rendered again from there, so the new place is heard
// within a block. A newer seek replaces one the thread has not taken yet. Without an output
// thread (no device), the player itself is moved.
void live_seek(LiveEngine& engine, uint64_t frame);
// Holds the sound where it is, or lets it go on (the device keeps the listener's choice across
// seeks).
void live_pause(LiveEngine& engine, bool paused);
// The frame a seek asked for that the output thread has not taken yet, or LIVE_NO_SEEK.
uint64_t live_pending_seek(const LiveEngine& engine);
// The output thread's side of live_seek: takes a waiting seek, if any; `cursor` follows the
// device through the ring.
void live_take_seek(LiveEngine& engine, RingCursor& cursor);
// The block of the ring that the device plays at `cursor`.
int32_t live_block_at(const LiveEngine& engine, const RingCursor& cursor);
// The output thread's body.
void live_output_thread(LiveEngine& engine);
// The same, as a thread's body: `engine` is the LiveEngine.
void live_output_thread_body(void* engine);

// The position of the block being heard, all from one record; all zero when no records exist.
LivePosition live_position(const LiveEngine& engine);

// Why the sound device could not be opened at the last live_start ("" if it could).
const char* live_device_error(const LiveEngine& engine);
