// korvex --render: the performance rendered offline into a 16-bit stereo WAV file.
#include "driver/render_command.h"

#include <cstdio>
#include <string>

#include "driver/status_line.h"
#include "driver/wav_file.h"
#include "platform/ending_signals.h"
#include "platform/files.h"

bool render_seconds_fit(double seconds, std::string& error) {
    if (seconds <= RENDER_MAX_SECONDS) return true;
    char text[160];
    std::snprintf(text, sizeof text,
                  "--seconds %g does not fit one WAV file: a render holds at most %.0f seconds "
                  "of song time",
                  seconds, RENDER_MAX_SECONDS);
    error = text;
    return false;
}

bool render_output_distinct(const std::string& output_path,
                            const std::vector<std::string>& input_paths, std::string& error) {
    FileIdentity output;
    bool exists = output_path == "-" ? standard_output_identity(output)
                                     : file_identity(output_path, output);
    if (!exists) return true;
    for (const std::string& input_path : input_paths) {
        FileIdentity input;
        if (file_identity(input_path, input) && same_file(input, output)) {
            std::string name = output_path == "-" ? "standard output" : output_path;
            error = "cannot write " + name + ": it is the module " + input_path;
            return false;
        }
    }
    return true;
}

bool render_command_open(WavWriter& wav, const std::string& path, std::string& error) {
    Output output;
    if (!output_find(path, output, error)) return false;
    // Written straight into, an output leaves nothing to remove; opening a FIFO waits for its
    // reader, and a signal must still end that wait.
    if (output.kind != OutputKind::file)
        return wav_writer_open_output(wav, output, WAV_PCM16_STEREO, error);
    // The ending signals wait while the file is created and handed over, so that no moment
    // exists in which the file is there and a signal would leave it behind.
    ending_signals_hold();
    bool opened = wav_writer_open_output(wav, output, WAV_PCM16_STEREO, error);
    if (opened) ending_signals_remove_file(wav.out.temporary);
    ending_signals_release();
    return opened;
}

void render_command_abandon(WavWriter& wav) {
    wav_writer_abandon(wav);
    ending_signals_forget_file();
}

bool render_command_run(korvex_song* song, WavWriter& wav, const korvex_player_options& options,
                        std::string& error) {
    // Block after block, exactly as the device plays them, up to and including the block with
    // which the performance is over.
    korvex_player* player = korvex_player_create_with(song, &options);
    int16_t pcm[KORVEX_BLOCK_FRAMES * KORVEX_CHANNELS];
    int blocks = 0;
    uint64_t frames = 0;
    bool written = player != nullptr;
    if (!written) error = "out of memory";
    while (written) {
        korvex_player_read(player, pcm, KORVEX_BLOCK_FRAMES);
        korvex_position at;
        korvex_player_position(player, &at);
        written = wav_writer_append(wav, pcm, sizeof pcm, error);
        if (!written) break;
        frames += KORVEX_BLOCK_FRAMES;
        if (++blocks % 250 == 0) {
            std::fprintf(stderr, "Rendering: %6.1f seconds of song time\r",
                         static_cast<double>(status_seconds(static_cast<int32_t>(at.time_ms))));
            std::fflush(stderr);
        }
        if (at.ended) break;
    }
    korvex_player_free(player);
    korvex_song_free(song);
    if (written) {
        std::fprintf(stderr, "Rendered %d blocks, %.2f seconds of audio\n", blocks,
                     static_cast<double>(frames) / KORVEX_SAMPLE_RATE);
        written = wav_writer_finish(wav, error);
    }
    ending_signals_forget_file();
    return written;
}
