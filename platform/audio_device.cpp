// The looping wave-out device on SDL2: the audio callback copies from the ring at its read
// cursor and counts the bytes it has handed over.
#include "platform/audio_device.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {

// Frames per callback: the dummy driver keeps real time only with a power of two.
constexpr Uint16 CALLBACK_FRAMES = 1024;

void remember_error(AudioDevice& device) {
    std::snprintf(device.error, sizeof device.error, "%s", SDL_GetError());
}

void SDLCALL play_from_ring(void* user, Uint8* stream, int length) {
    AudioDevice& device = *static_cast<AudioDevice*>(user);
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
    SDL_AudioSpec wanted = {};
    wanted.freq = AUDIO_RATE;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = 2;
    wanted.samples = CALLBACK_FRAMES;
    wanted.callback = play_from_ring;
    wanted.userdata = &device;
    device.ring = nullptr;
    device.ring_bytes = 0;
    device.read_offset = 0;
    device.bytes_played.store(0);
    // No changes allowed: SDL converts to whatever the hardware takes.
    SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (id == 0) {
        remember_error(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    device.id = id;
    return true;
}

void audio_device_play_loop(AudioDevice& device, const void* ring, uint32_t bytes) {
    if (device.id == 0) return;
    SDL_LockAudioDevice(device.id);
    device.ring = static_cast<const uint8_t*>(ring);
    device.ring_bytes = bytes;
    device.read_offset = 0;
    device.bytes_played.store(0);
    device.ring_revision.fetch_add(1, std::memory_order_release);
    SDL_UnlockAudioDevice(device.id);
    SDL_PauseAudioDevice(device.id, 0);
}

uint32_t audio_device_bytes_played(const AudioDevice& device) {
    return device.bytes_played.load(std::memory_order_acquire);
}

void audio_device_ring_written(AudioDevice& device) {
    device.ring_revision.fetch_add(1, std::memory_order_release);
}

void audio_device_pause(AudioDevice& device, bool paused) {
    if (device.id != 0) SDL_PauseAudioDevice(device.id, paused ? 1 : 0);
}

void audio_device_reset(AudioDevice& device) {
    if (device.id == 0) return;
    // Pausing waits for a running callback to return; a paused device calls it no more.
    SDL_PauseAudioDevice(device.id, 1);
    SDL_LockAudioDevice(device.id);
    device.ring = nullptr;
    device.ring_bytes = 0;
    device.read_offset = 0;
    SDL_UnlockAudioDevice(device.id);
}

void audio_device_close(AudioDevice& device) {
    if (device.id == 0) return;
    SDL_CloseAudioDevice(device.id);
    device.id = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
