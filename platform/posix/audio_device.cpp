// The looping wave-out device on SDL2: the audio callback copies from the ring at its read
// cursor and counts the bytes it has handed over. SDL is loaded when a device is first opened,
// so that a program that never plays (a render to WAV, --info) neither waits for SDL and the
// fifty libraries behind it to load nor carries them in memory.
#include "platform/audio_device.h"

#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

// The SDL functions the device calls, found in the loaded library.
struct SdlCalls {
    decltype(&SDL_SetHint) set_hint;
    decltype(&SDL_InitSubSystem) init_subsystem;
    decltype(&SDL_QuitSubSystem) quit_subsystem;
    decltype(&SDL_GetError) get_error;
    decltype(&SDL_OpenAudioDevice) open_audio_device;
    decltype(&SDL_CloseAudioDevice) close_audio_device;
    decltype(&SDL_LockAudioDevice) lock_audio_device;
    decltype(&SDL_UnlockAudioDevice) unlock_audio_device;
    decltype(&SDL_PauseAudioDevice) pause_audio_device;
};

template <typename Function> bool find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Loads SDL 2 (once per process: the loader keeps it, and SDL's own state, for later opens).
bool sdl_load(SdlCalls& sdl, AudioDevice& device) {
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::snprintf(device.error, sizeof device.error, "cannot load SDL 2: %s", dlerror());
        return false;
    }
    if (find(library, "SDL_SetHint", sdl.set_hint) &&
        find(library, "SDL_InitSubSystem", sdl.init_subsystem) &&
        find(library, "SDL_QuitSubSystem", sdl.quit_subsystem) &&
        find(library, "SDL_GetError", sdl.get_error) &&
        find(library, "SDL_OpenAudioDevice", sdl.open_audio_device) &&
        find(library, "SDL_CloseAudioDevice", sdl.close_audio_device) &&
        find(library, "SDL_LockAudioDevice", sdl.lock_audio_device) &&
        find(library, "SDL_UnlockAudioDevice", sdl.unlock_audio_device) &&
        find(library, "SDL_PauseAudioDevice", sdl.pause_audio_device)) {
        return true;
    }
    std::snprintf(device.error, sizeof device.error, "SDL 2 lacks a function: %s", dlerror());
    return false;
}

// ALSA's library writes its complaints (a missing card: a dozen lines) straight to standard
// error, into the program's display; the reason that matters reaches us through SDL anyway.
void silent_alsa_message(const char*, int, const char*, int, const char*, ...) {}

// Gives ALSA's library the silent handler before SDL loads it: SDL opens the same library by
// the same name, so it shares the handler. Without ALSA there is nothing to silence.
void silence_alsa_messages() {
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetErrorHandler = int (*)(ErrorHandler);
    // Kept loaded for the process, as SDL is: the handler must outlive every open.
    void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return;
    auto set_handler =
        reinterpret_cast<SetErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
    if (set_handler != nullptr) set_handler(silent_alsa_message);
}

} // namespace

struct AudioOutput {
    SdlCalls sdl;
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

void remember_error(AudioDevice& device, const SdlCalls& sdl) {
    std::snprintf(device.error, sizeof device.error, "%s", sdl.get_error());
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

bool audio_device_open(AudioDevice& device, int32_t rate) {
    device.error[0] = '\0';
    SdlCalls sdl;
    if (!sdl_load(sdl, device)) return false;
    silence_alsa_messages();
    // The program handles Ctrl-C and SIGTERM itself.
    sdl.set_hint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl.init_subsystem(SDL_INIT_AUDIO) != 0) {
        remember_error(device, sdl);
        return false;
    }
    auto* output = new AudioOutput;
    output->sdl = sdl;
    SDL_AudioSpec wanted = {};
    wanted.freq = rate;
    wanted.format = AUDIO_S16LSB;
    wanted.channels = 2;
    wanted.samples = CALLBACK_FRAMES;
    wanted.callback = play_from_ring;
    wanted.userdata = output;
    // No changes allowed: SDL converts to whatever the hardware takes.
    output->id = sdl.open_audio_device(nullptr, 0, &wanted, nullptr, 0);
    if (output->id == 0) {
        remember_error(device, sdl);
        delete output;
        sdl.quit_subsystem(SDL_INIT_AUDIO);
        return false;
    }
    device.output = output;
    return true;
}

void audio_device_play_loop(AudioDevice& device, const void* ring, uint32_t bytes) {
    AudioOutput* output = device.output;
    if (output == nullptr) return;
    output->sdl.lock_audio_device(output->id);
    output->ring = static_cast<const uint8_t*>(ring);
    output->ring_bytes = bytes;
    output->read_offset = 0;
    output->bytes_played.store(0);
    output->ring_revision.fetch_add(1, std::memory_order_release);
    output->sdl.unlock_audio_device(output->id);
    output->sdl.pause_audio_device(output->id, 0);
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
    AudioOutput* output = device.output;
    if (output != nullptr) output->sdl.pause_audio_device(output->id, paused ? 1 : 0);
}

void audio_device_hold(AudioDevice& device, bool held) {
    AudioOutput* output = device.output;
    if (output == nullptr) return;
    // SDL runs the callback under the device's lock: while it is held no callback reads the
    // ring, and the next one comes once it is let go, late rather than silent.
    if (held)
        output->sdl.lock_audio_device(output->id);
    else
        output->sdl.unlock_audio_device(output->id);
}

void audio_device_reset(AudioDevice& device) {
    AudioOutput* output = device.output;
    if (output == nullptr) return;
    // Pausing waits for a running callback to return; a paused device calls it no more.
    output->sdl.pause_audio_device(output->id, 1);
    output->sdl.lock_audio_device(output->id);
    output->ring = nullptr;
    output->ring_bytes = 0;
    output->read_offset = 0;
    output->sdl.unlock_audio_device(output->id);
}

void audio_device_close(AudioDevice& device) {
    AudioOutput* output = device.output;
    if (output == nullptr) return;
    output->sdl.close_audio_device(output->id);
    output->sdl.quit_subsystem(SDL_INIT_AUDIO);
    delete output;
    device.output = nullptr;
}
