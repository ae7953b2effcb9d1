// A looping wave-out device: stereo 16-bit PCM (44100 Hz unless opened at another rate) played
// from one ring in an endless loop.
// One implementation per platform: SDL2 on Linux (platform/posix), wave-out on Windows
// (platform/windows).
#pragma once

#include <cstdint>

constexpr int32_t AUDIO_RATE = 44100;
constexpr int32_t AUDIO_BYTES_PER_FRAME = 4;

// The sound system's own record of an open device (its handle, the ring it plays, the count of
// bytes played), defined by each platform.
struct AudioOutput;

struct AudioDevice {
    AudioOutput* output = nullptr; // the open device, null when closed
    char error[256] = {};          // why the last open failed
};

// Opens the default output device for stereo S16LE at `rate` Hz, silent until a ring is played.
// On failure the sound system's reason is left in `device.error`.
bool audio_device_open(AudioDevice& device, int32_t rate = AUDIO_RATE);
// Starts playing `bytes` bytes of `ring` in an endless loop from its start; the ring must stay
// valid until audio_device_reset.
void audio_device_play_loop(AudioDevice& device, const void* ring, uint32_t bytes);
// Bytes played since audio_device_play_loop, counted across laps (wraps at 2^32).
uint32_t audio_device_bytes_played(const AudioDevice& device);
// Publishes blocks rewritten in the ring behind the play cursor.
void audio_device_ring_written(AudioDevice& device);
// Holds playback where it is (the byte count stands still) or lets it go on.
void audio_device_pause(AudioDevice& device, bool paused);
// Keeps the device from reading the ring while `held`, so that blocks right after the one it
// plays can be rewritten: the count of bytes played stands still, and the sound system waits
// for the ring (it plays nothing else in between). Hold it only as long as a rewrite takes.
void audio_device_hold(AudioDevice& device, bool held);
// Stops playback at once and gives the ring back.
void audio_device_reset(AudioDevice& device);
void audio_device_close(AudioDevice& device);
inline bool audio_device_is_open(const AudioDevice& device) {
    return device.output != nullptr;
}
