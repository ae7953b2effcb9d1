// The process-wide playback state: voices, channels, file callbacks, the output ring and
// the position records through which the main thread learns what is being heard.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "player/voice.h"
#include "replay/channel.h"
#include "replay/file_callbacks.h"
#include "replay/song.h"

constexpr int32_t BLOCK_MS = 20;

#pragma pack(push, 1)
struct PositionRecord {
    uint8_t order;
    uint8_t row;
    int32_t time_ms;
};
#pragma pack(pop)
static_assert(sizeof(PositionRecord) == 6);

struct PlaybackEngine {
    int32_t MIX_RATE = 44100;
    int32_t BUFFER_MS = 1000;
    float inv_rate = 0;
    int32_t block_frames = 0;
    int32_t ring_frames = 0;
    int32_t RAMP_FRAMES = 0;
    float inv_ramp = 0;
    Voice voices[VOICE_COUNT] = {};
    Channel channels[MAX_CHANNELS] = {};
    FileCallbacks callbacks = {};
    Song* current_song = nullptr;
    PositionRecord* position_records = nullptr;
    float* mix_buffer = nullptr;
    int16_t* output_buffer = nullptr;
    int32_t write_block = 0;
    int32_t play_block = 0;
    // Hand-over between the main thread and the output thread.
    std::atomic<uint8_t> stop_requested{0};
    std::atomic<uint8_t> mixing{0};
    std::atomic<uint8_t> thread_finished{1};
    // The device, the buffers' owners and the thread are the playback engine's own
    // members (player/), added there.
};

// The one engine of the process.
extern PlaybackEngine engine;
