// The looping wave-out device on SDL2: the audio callback copies from the ring at its read
// cursor and counts the bytes it has handed over.
#include "platform/audio_device.h"

#include <SDL.h>

#include <atomic>
#include <cstdio>
#include <cstring>

struct AudioOutput {
    SDL_AudioDeviceID id = 0;
    // The ring and the read cursor belong to the device's callback while it plays.
    const uint8_t* ring = nullptr;
    uint32_t ring_bytes = 0;
    uint32_t read_offset = 0;
    // Bytes handed to the sound system since playback began, counted across laps.
    std::atomic<uint32_t> bytes_played{0};
    // Raised after each rewrite of the ring, so that the callback sees the new contents.
    std::atomic<uint32_t> ring_revision{0};
};

namespace {

// Frames per callback: the dummy driver keeps real time only with a power of two.
constexpr Uint16 CALLBACK_FRAMES = 1024;

void remember_error(AudioDevice& device) {
    std::snprintf(device.error, sizeof device.error, "%s", SDL_GetError());
}

void SDLCALL play_from_ring(void* user, Uint8* stream, int length) {
    AudioOutput& device = *static_cast<AudioOutput*>(user);
    device.ring_revision.load(std::memory_order_acquire);
    if (device.ring == nullptr || device.ring_bytes == 0) {
        std::memset(stream, 0, static_cast<size_t>(length));
        return;
    }
    uint32_t left = static_cast<uint32_t>(length);
    while (left > 0) {
        uint32_t piece = device.ring_bytes - device.read_offset;
        if (piece > left) piece = left;
        std::memcpy(stream, device.ring + device.read_offset, piece);
        stream += piece;
        left -= piece;
        device.read_offset += piece;
        if (device.read_offset == device.ring_bytes) device.read_offset = 0;
    }
    // Counted only once the bytes are copied: the blocks behind the count are free.
    device.bytes_played.fetch_add(static_cast<uint32_t>(length), std::memory_order_release);
}

} // namespace

bool audio_device_open(AudioDevice& device) {
    device.error[0] = '\0';
    // The program handles Ctrl-C and SIGTERM itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        remember_error(device);
        return false;
    }
    auto* output = new AudioOutput;
    SDL_AudioSpec wanted = {};
    wanted.freq = AUDIO_RATE;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = 2;
    wanted.samples = CALLBACK_FRAMES;
    wanted.callback = play_from_ring;
    wanted.userdata = output;
    // No changes allowed: SDL converts to whatever the hardware takes.
    output->id = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (output->id == 0) {
        remember_error(device);
        delete output;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    device.output = output;
    return true;
}

void audio_device_play_loop(AudioDevice& device, const void* ring, uint32_t bytes) {
    AudioOutput* output = device.output;
    if (output == nullptr) return;
    SDL_LockAudioDevice(output->id);
    output->ring = static_cast<const uint8_t*>(ring);
    output->ring_bytes = bytes;
    output->read_offset = 0;
    output->bytes_played.store(0);
    output->ring_revision.fetch_add(1, std::memory_order_release);
    SDL_UnlockAudioDevice(output->id);
    SDL_PauseAudioDevice(output->id, 0);
}

uint32_t audio_device_bytes_played(const AudioDevice& device) {
    if (device.output == nullptr) return 0;
    return device.output->bytes_played.load(std::memory_order_acquire);
}

void audio_device_ring_written(AudioDevice& device) {
    if (device.output != nullptr)
        device.output->ring_revision.fetch_add(1, std::memory_order_release);
}

void audio_device_pause(AudioDevice& device, bool paused) {
    if (device.output != nullptr) SDL_PauseAudioDevice(device.output->id, paused ? 1 : 0);
}

void audio_device_reset(AudioDevice& device) {
    AudioOutput* output = device.output;
    if (output == nullptr) return;
    // Pausing waits for a running callback to return; a paused device calls it no more.
    SDL_PauseAudioDevice(output->id, 1);
    SDL_LockAudioDevice(output->id);
    output->ring = nullptr;
    output->ring_bytes = 0;
    output->read_offset = 0;
    SDL_UnlockAudioDevice(output->id);
}

void audio_device_close(AudioDevice& device) {
    if (device.output == nullptr) return;
    SDL_CloseAudioDevice(device.output->id);
    delete device.output;
    device.output = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
