// The process-wide playback state: voices, channels, file callbacks, the output ring and
// the position records through which the main thread learns what is being heard.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/audio_device.h"
#include "player/voice.h"
#include "replay/channel.h"
#include "replay/file_callbacks.h"
#include "replay/song.h"

constexpr int32_t BLOCK_MS = 20;

// Packed as six bytes: pass its fields on by value (a reference to `time_ms` is misaligned).
#pragma pack(push, 1)
struct PositionRecord {
    uint8_t order;
    uint8_t row;
    int32_t time_ms;
};
#pragma pack(pop)
static_assert(sizeof(PositionRecord) == 6);

// One block's record, published whole in one 8-byte word: a reader on another thread sees
// either the old record or the new one, never fields of both.
struct PublishedRecord {
    std::atomic<uint64_t> word{0};
};

inline void position_record_publish(PublishedRecord& slot, const PositionRecord& record) {
    uint64_t word = 0;
    std::memcpy(&word, &record, sizeof record);
    slot.word.store(word, std::memory_order_release);
}

inline PositionRecord position_record_read(const PublishedRecord& slot) {
    uint64_t word = slot.word.load(std::memory_order_acquire);
    PositionRecord record;
    std::memcpy(&record, &word, sizeof record);
    return record;
}

struct PlaybackEngine {
    int32_t MIX_RATE = 44100;
    int32_t BUFFER_MS = 1000;
    float inv_rate = 0;
    int32_t block_frames = 0;
    int32_t ring_frames = 0;
    int32_t block_count = 0;
    int32_t RAMP_FRAMES = 0;
    float inv_ramp = 0;
    Voice voices[VOICE_COUNT] = {};
    Channel channels[MAX_CHANNELS] = {};
    FileCallbacks callbacks = {};
    Song* current_song = nullptr;
    // One record per block, zero-filled at start; null when stopped.
    std::unique_ptr<PublishedRecord[]> position_records;
    // The accumulation floats of the whole ring, 16-byte aligned inside `mix_storage`.
    std::unique_ptr<float[]> mix_storage;
    float* mix_buffer = nullptr;
    // The 16-bit PCM ring that the device plays.
    std::unique_ptr<int16_t[]> output_storage;
    int16_t* output_buffer = nullptr;
    AudioDevice device;
    int32_t write_block = 0; // the next block to fill; the output thread's own while it runs
    std::atomic<int32_t> play_block{0}; // the block being heard, read by the getters
    // Hand-over between the main thread and the output thread.
    std::atomic<uint8_t> stop_requested{0};
    std::atomic<uint8_t> mixing{0};
    std::atomic<uint8_t> thread_finished{1};
    std::thread thread;
};

// The one engine of the process.
extern PlaybackEngine engine;
