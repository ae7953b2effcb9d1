// The looping wave-out device on winmm: one header over the whole ring, flagged as both the first
// and the last buffer of a loop played practically forever; the device reads the ring itself and
// its byte position is the count of bytes played.
#include "platform/audio_device.h"

#include "platform/windows/wave_out.h"

#include <atomic>
#include <cstdio>

struct AudioOutput {
    const WaveOutCalls* calls = nullptr; // every wave-out call goes through this table
    HWAVEOUT handle = nullptr;
    WAVEHDR header = {};       // the one buffer over the ring, given to the device while playing
    bool header_given = false; // the header is prepared (and written): the ring is the device's
    // The main thread (the space key) and the output thread (holding the device for a seek) both
    // pause and restart: the lock keeps each call and the flag that records it together.
    SRWLOCK pause_lock = SRWLOCK_INIT;
    bool paused = false; // waveOutPause called and no waveOutRestart since (under pause_lock)
    // The last count read from the device, answered when a read fails or comes in a unit that
    // cannot be turned into bytes (read and written by the thread asking for the count).
    std::atomic<uint32_t> last_bytes_played{0};
    int32_t rate = AUDIO_RATE; // frames a second, as opened
};

namespace {

// The common codes waveOutOpen answers, for when the system has no text for the code.
const char* own_error_text(MMRESULT error) {
    switch (error) {
    case MMSYSERR_ERROR:
        return "unspecified error";
    case MMSYSERR_BADDEVICEID:
        return "no such output device";
    case MMSYSERR_NOTENABLED:
        return "driver failed enable";
    case MMSYSERR_ALLOCATED:
        return "device already allocated";
    case MMSYSERR_NODRIVER:
        return "no device driver present";
    case MMSYSERR_NOMEM:
        return "out of memory";
    case WAVERR_BADFORMAT:
        return "unsupported wave format";
    default:
        return "unknown error";
    }
}

void remember_error(AudioDevice& device, const WaveOutCalls& calls, const char* call,
                    MMRESULT error) {
    char text[MAXERRORLENGTH] = {};
    if (calls.error_text(error, text, sizeof text) != MMSYSERR_NOERROR || text[0] == '\0')
        std::snprintf(text, sizeof text, "%s", own_error_text(error));
    std::snprintf(device.error, sizeof device.error, "%s failed: %s (%u)", call, text,
                  static_cast<unsigned>(error));
}

// Takes the header back from the device: stops playback (which marks the buffer done and resets
// the position to zero) and unprepares the header. The ring is the caller's again.
void take_header_back(AudioOutput& output) {
    if (!output.header_given) return;
    output.calls->reset(output.handle);
    output.calls->unprepare_header(output.handle, &output.header, sizeof(WAVEHDR));
    output.header = {};
    output.header_given = false;
    output.last_bytes_played.store(0, std::memory_order_relaxed);
}

} // namespace

const WaveOutCalls& wave_out_system_calls() {
    static const WaveOutCalls calls = {
        waveOutOpen,  waveOutPrepareHeader, waveOutWrite, waveOutGetPosition,
        waveOutPause, waveOutRestart,       waveOutReset, waveOutUnprepareHeader,
        waveOutClose, waveOutGetErrorTextA,
    };
    return calls;
}

bool audio_device_open_with(AudioDevice& device, const WaveOutCalls& calls, int32_t rate) {
    device.error[0] = '\0';
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = static_cast<DWORD>(rate);
    format.nAvgBytesPerSec = static_cast<DWORD>(rate) * AUDIO_BYTES_PER_FRAME;
    format.nBlockAlign = AUDIO_BYTES_PER_FRAME;
    format.wBitsPerSample = 16;
    format.cbSize = 0;
    HWAVEOUT handle = nullptr;
    MMRESULT result = calls.open(&handle, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
    if (result != MMSYSERR_NOERROR) {
        remember_error(device, calls, "waveOutOpen", result);
        device.output = nullptr;
        return false;
    }
    auto* output = new AudioOutput;
    output->calls = &calls;
    output->handle = handle;
    output->rate = rate;
    device.output = output;
    return true;
}

bool audio_device_open(AudioDevice& device, int32_t rate) {
    return audio_device_open_with(device, wave_out_system_calls(), rate);
}

void audio_device_play_loop(AudioDevice& device, const void* ring, uint32_t bytes) {
    AudioOutput* output = device.output;
    if (output == nullptr) return;
    take_header_back(*output);
    WAVEHDR& header = output->header;
    header = {};
    // The device only reads the buffer.
    header.lpData = static_cast<LPSTR>(const_cast<void*>(ring));
    header.dwBufferLength = bytes;
    // The one buffer is both the first and the last of the loop.
    header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
    header.dwLoops = 0xFFFFFFFF;
    if (output->calls->prepare_header(output->handle, &header, sizeof(WAVEHDR)) !=
        MMSYSERR_NOERROR) {
        header = {};
        return;
    }
    output->header_given = true;
    if (output->calls->write(output->handle, &header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        output->calls->unprepare_header(output->handle, &header, sizeof(WAVEHDR));
        header = {};
        output->header_given = false;
        return;
    }
    // Playing starts the ring, as on SDL, even on a device left paused.
    AcquireSRWLockExclusive(&output->pause_lock);
    if (output->paused) {
        output->calls->restart(output->handle);
        output->paused = false;
    }
    ReleaseSRWLockExclusive(&output->pause_lock);
}

uint32_t audio_device_bytes_played(const AudioDevice& device) {
    AudioOutput* output = device.output;
    if (output == nullptr) return 0;
    MMTIME time = {};
    time.wType = TIME_BYTES;
    uint32_t last = output->last_bytes_played.load(std::memory_order_relaxed);
    if (output->calls->get_position(output->handle, &time, sizeof(MMTIME)) != MMSYSERR_NOERROR)
        return last;
    uint32_t bytes;
    switch (time.wType) {
    case TIME_BYTES:
        bytes = time.u.cb;
        break;
    case TIME_SAMPLES:
        // Frames; the product wraps at 2^32 like a byte count would.
        bytes = time.u.sample * static_cast<uint32_t>(AUDIO_BYTES_PER_FRAME);
        break;
    case TIME_MS:
        // 176.4 bytes a millisecond at 44100 Hz, rounded down to a whole frame.
        bytes = static_cast<uint32_t>(uint64_t{time.u.ms} * static_cast<uint64_t>(output->rate) /
                                      1000 * AUDIO_BYTES_PER_FRAME);
        break;
    default:
        // No byte count to be had: the count stands still rather than jumping.
        return last;
    }
    output->last_bytes_played.store(bytes, std::memory_order_relaxed);
    return bytes;
}

void audio_device_ring_written(AudioDevice& device) {
    // Nothing to copy: the device reads the ring memory itself. The fence keeps the rewrites
    // ahead of whatever the caller does next.
    if (device.output != nullptr) std::atomic_thread_fence(std::memory_order_release);
}

void audio_device_pause(AudioDevice& device, bool paused) {
    AudioOutput* output = device.output;
    if (output == nullptr) return;
    AcquireSRWLockExclusive(&output->pause_lock);
    if (paused)
        output->calls->pause(output->handle);
    else
        output->calls->restart(output->handle);
    output->paused = paused;
    ReleaseSRWLockExclusive(&output->pause_lock);
}

void audio_device_hold(AudioDevice& device, bool held) {
    AudioOutput* output = device.output;
    if (output == nullptr) return;
    // Wave-out reads the ring itself: it is held by pausing it, which keeps its position, and
    // let go by restarting it, unless the listener paused it meanwhile.
    AcquireSRWLockExclusive(&output->pause_lock);
    if (!output->paused) {
        if (held)
            output->calls->pause(output->handle);
        else
            output->calls->restart(output->handle);
    }
    ReleaseSRWLockExclusive(&output->pause_lock);
}

void audio_device_reset(AudioDevice& device) {
    if (device.output != nullptr) take_header_back(*device.output);
}

void audio_device_close(AudioDevice& device) {
    AudioOutput* output = device.output;
    if (output == nullptr) return;
    // A device with a buffer still queued will not close.
    take_header_back(*output);
    output->calls->close(output->handle);
    delete output;
    device.output = nullptr;
}
