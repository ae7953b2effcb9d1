// The live engine's record: what the main thread (live_engine.cpp) and the output thread
// (output_thread.cpp, ring_fill.cpp) hand each other. Beside each field: which thread writes it.
// The main thread's code starts the output thread's body and calls nothing else of it; the
// output thread's code calls nothing of the main thread's. Past the start they meet here alone.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "korvex/korvex.h"
#include "live/position_record.h"
#include "platform/audio_device.h"
#include "platform/threads.h"

constexpr int32_t LIVE_BUFFER_MS = 1000;
constexpr int32_t LIVE_BLOCK_MS = 20;
// Two buffers' worth of 20 ms blocks: 100 blocks (of 884 frames at 44100 Hz).
constexpr int32_t LIVE_BLOCK_COUNT = LIVE_BUFFER_MS / LIVE_BLOCK_MS * 2;
constexpr int32_t LIVE_RING_FRAMES = LIVE_BLOCK_COUNT * KORVEX_BLOCK_FRAMES; // at 44100 Hz

// No seek waits for the output thread.
constexpr uint64_t LIVE_NO_SEEK = UINT64_MAX;

struct LiveEngine {
    // Set by the main thread before the output thread starts and used by that thread alone
    // until it is joined: the caller's player, the 16-bit PCM ring that the device plays, and
    // its sizes (the player's blocks, at its rate, LIVE_BLOCK_COUNT of them).
    korvex_player* player = nullptr;
    std::unique_ptr<int16_t[]> ring;
    int32_t block_frames = KORVEX_BLOCK_FRAMES;
    int32_t ring_frames = LIVE_RING_FRAMES;
    // The player as it stood once each block of the ring was filled (the player that renders
    // the next block), copies made by the main thread at the start: a change of the controls
    // renders the blocks after the one being heard again from that block's player.
    std::array<korvex_player*, LIVE_BLOCK_COUNT> block_players = {};
    // Opened and closed by the main thread; while it is open both threads call on it (the
    // platform makes each call safe from either).
    AudioDevice device;
    // Main thread to output thread: the player's muted channels (bit c: channel c), gain and
    // looping, heard from the block after the one being heard when the output thread next looks.
    std::atomic<uint32_t> wanted_muted{0};
    std::atomic<double> wanted_gain_db{0.0};
    std::atomic<int32_t> wanted_loop{0};
    // Main thread to output thread: the frame of the performance to go to, or LIVE_NO_SEEK.
    std::atomic<uint64_t> seek_request{LIVE_NO_SEEK};
    std::atomic<uint8_t> paused{0}; // the listener's pause (live_pause)
    std::atomic<uint8_t> stop_requested{0};
    // Output thread to main thread: raised once the ring is filled and the device plays it.
    std::atomic<uint8_t> ring_playing{0};
    // Output thread to main thread: raised as the thread's last act.
    std::atomic<uint8_t> thread_finished{1};
    // Output thread to main thread: the position of the block being heard, published whole.
    // The main thread publishes into it only while no output thread runs (all zero at a stop).
    PositionRecord heard;
    PlatformThread thread; // the main thread's
};
