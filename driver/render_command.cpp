// korvex --render: the performance rendered offline into a 16-bit stereo WAV file.
#include "driver/render_command.h"

#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/song_end.h"
#include "driver/status_line.h"
#include "driver/wav_file.h"
#include "player/offline_render.h"
#include "player/playback_engine.h"
#include "replay/module_loader.h"

namespace {

struct Recording {
    WavWriter* wav;
    std::string error; // set when the file could not take a block
    bool stop_at_song_end;
    int blocks = 0;
    uint64_t frames = 0;
};

bool record_block(const RenderedBlock& block, void* user) {
    Recording& recording = *static_cast<Recording*>(user);
    size_t bytes = static_cast<size_t>(block.frames) * 2 * sizeof(int16_t);
    if (!wav_writer_append(*recording.wav, block.pcm, bytes, recording.error)) return false;
    recording.frames += static_cast<uint64_t>(block.frames);
    if (++recording.blocks % 250 == 0) {
        std::fprintf(stderr, "Rendering: %6.1f seconds of song time\r",
                     static_cast<double>(status_seconds(block.record.time_ms)));
        std::fflush(stderr);
    }
    // The block in which the song ends is the last.
    return !(recording.stop_at_song_end && song_end_time_ms() >= 0);
}

// The temporary file of the render in progress: a signal that ends the program removes it, so
// an interrupted render leaves nothing behind. Async-signal-safe: a fixed buffer and unlink.
char temporary_to_remove[4096];

void remove_temporary_and_reraise(int signal_number) {
    if (temporary_to_remove[0] != '\0') unlink(temporary_to_remove);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void disarm() {
    for (int signal_number : ENDING_SIGNALS)
        std::signal(signal_number, SIG_DFL);
    temporary_to_remove[0] = '\0';
}

} // namespace

bool render_command_open(WavWriter& wav, const std::string& path, std::string& error) {
    // The ending signals wait while the file is created and the handlers set, so that no
    // moment exists in which the file is there and a signal would leave it behind.
    sigset_t ending, previous;
    sigemptyset(&ending);
    for (int signal_number : ENDING_SIGNALS)
        sigaddset(&ending, signal_number);
    sigprocmask(SIG_BLOCK, &ending, &previous);
    bool opened = wav_writer_open(wav, path, WAV_PCM16_STEREO, error);
    if (opened && wav.temporary.size() < sizeof temporary_to_remove) {
        std::memcpy(temporary_to_remove, wav.temporary.c_str(), wav.temporary.size() + 1);
        for (int signal_number : ENDING_SIGNALS)
            std::signal(signal_number, remove_temporary_and_reraise);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return opened;
}

void render_command_abandon(WavWriter& wav) {
    wav_writer_abandon(wav);
    disarm();
}

int32_t render_limit_ms(double limit_seconds) {
    // Start a little below the limit: the float test may pass a millisecond or so off.
    int32_t ms = static_cast<int32_t>(std::floor(limit_seconds * 1000.0)) - 2;
    if (ms < 0) ms = 0;
    while (!status_time_reached(ms, limit_seconds))
        ms++;
    return ms;
}

bool render_command_run(Song* song, WavWriter& wav, double limit_seconds, bool stop_at_song_end,
                        std::string& error) {
    Recording recording;
    recording.wav = &wav;
    recording.stop_at_song_end = stop_at_song_end;
    render_offline(song, render_limit_ms(limit_seconds), record_block, &recording);
    song_free(song);
    bool written = recording.error.empty();
    if (written) {
        std::fprintf(stderr, "Rendered %d blocks, %.2f seconds of audio\n", recording.blocks,
                     static_cast<double>(recording.frames) / engine.MIX_RATE);
        written = wav_writer_finish(wav, error);
    } else {
        error = recording.error;
    }
    disarm();
    return written;
}
