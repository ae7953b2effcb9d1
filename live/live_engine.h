// The live engine: a ring of blocks that the sound device plays in an endless loop, an output
// thread that refills every block the device has left from a korvex player, and the position
// records through which the main thread learns what is being heard.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "korvex/korvex.h"
#include "platform/audio_device.h"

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
    std::thread thread;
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
// The output thread's body.
void live_output_thread(LiveEngine& engine);

// The position of the block being heard, all from one record; all zero when no records exist.
LivePosition live_position(const LiveEngine& engine);

// Why the sound device could not be opened at the last live_start ("" if it could).
const char* live_device_error(const LiveEngine& engine);
