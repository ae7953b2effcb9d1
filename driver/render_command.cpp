// korvex --render: the performance rendered offline into a 16-bit stereo WAV file.
#include "driver/render_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "driver/song_end.h"
#include "driver/status_line.h"
#include "driver/wav_file.h"
#include "player/offline_render.h"
#include "player/playback_engine.h"
#include "replay/module_loader.h"

namespace {

struct Recording {
    std::vector<int16_t> pcm;
    bool stop_at_song_end;
    int blocks = 0;
};

bool record_block(const RenderedBlock& block, void* user) {
    Recording& recording = *static_cast<Recording*>(user);
    recording.pcm.insert(recording.pcm.end(), block.pcm, block.pcm + 2 * block.frames);
    if (++recording.blocks % 250 == 0) {
        std::fprintf(stderr, "Rendering: %6.1f seconds of song time\r",
                     static_cast<double>(status_seconds(block.record.time_ms)));
        std::fflush(stderr);
    }
    // The block in which the song ends is the last.
    return !(recording.stop_at_song_end && song_end_time_ms() >= 0);
}

} // namespace

int32_t render_limit_ms(double limit_seconds) {
    // Start a little below the limit: the float test may pass a millisecond or so off.
    int32_t ms = static_cast<int32_t>(std::floor(limit_seconds * 1000.0)) - 2;
    if (ms < 0) ms = 0;
    while (!status_time_reached(ms, limit_seconds))
        ms++;
    return ms;
}

bool render_command_run(Song* song, const std::string& path, double limit_seconds,
                        bool stop_at_song_end, std::string& error) {
    Recording recording;
    recording.stop_at_song_end = stop_at_song_end;
    // Reserve the expected audio once (the song time runs a few percent slow).
    recording.pcm.reserve(
        static_cast<size_t>(std::min(limit_seconds, 600.0) * 1.05 * engine.MIX_RATE * 2));
    render_offline(song, render_limit_ms(limit_seconds), record_block, &recording);
    song_free(song);
    std::fprintf(stderr, "Rendered %d blocks, %.2f seconds of audio\n", recording.blocks,
                 static_cast<double>(recording.pcm.size()) / 2 / engine.MIX_RATE);
    return wav_file_write_pcm16_stereo(path, recording.pcm.data(), recording.pcm.size() / 2, error);
}
