// korvex --render: the performance rendered offline into a 16-bit stereo WAV file.
#include "driver/render_command.h"

#include <cstdio>
#include <string>

#include "driver/wav_file.h"
#include "face/play_choice.h"
#include "face/render_blocks.h"
#include "face/status_line.h"
#include "platform/files.h"

bool render_output_distinct(const std::string& output_path,
                            const std::vector<std::string>& input_paths, std::string& error) {
    FileIdentity output;
    bool exists =
        output_path == "-" ? standard_output_identity(output) : file_identity(output_path, output);
    if (!exists) return true;
    for (const std::string& input_path : input_paths) {
        // A module read from standard input may be the very file standard output appends to
        // (`korvex - --render - <m.xm >>m.xm`). Only a regular file is compared there: a
        // socket or terminal is both standard input and output without being a module.
        FileIdentity input;
        bool known = input_path == "-" ? standard_input_kind() == FileKind::regular &&
                                             standard_input_identity(input)
                                       : file_identity(input_path, input);
        if (known && same_file(input, output)) {
            std::string name = output_path == "-" ? "standard output" : output_path;
            std::string module = input_path == "-" ? "read from standard input" : input_path;
            error = "cannot write " + name + ": it is the module " + module;
            return false;
        }
    }
    return true;
}

bool render_command_open(WavWriter& wav, const std::string& path, int rate, std::string& error) {
    WavFormat format = WAV_PCM16_STEREO;
    format.sample_rate = static_cast<uint32_t>(rate);
    return wav_writer_open(wav, path, format, error);
}

void render_command_abandon(WavWriter& wav) {
    wav_writer_abandon(wav);
}

namespace {

// Where the render's blocks go, and how far it has come.
struct RenderOutput {
    WavWriter& wav;
    std::string& error;
    int blocks = 0;
    bool failed = false;
};

bool append_block(const RenderedBlock& block, void* user) {
    auto& out = *static_cast<RenderOutput*>(user);
    if (!wav_writer_append(out.wav, block.pcm, block.bytes, out.error)) {
        out.failed = true;
        return false;
    }
    if (++out.blocks % 250 == 0) {
        std::fprintf(stderr, "Rendering: %6.1f seconds of song time\r",
                     static_cast<double>(status_seconds(static_cast<int32_t>(block.at.time_ms))));
        std::fflush(stderr);
    }
    return true;
}

} // namespace

bool render_command_run(korvex_song* song, WavWriter& wav, const korvex_player_options& options,
                        uint32_t muted, std::string& error) {
    korvex_player* player = korvex_player_create_with(song, &options);
    bool written = player != nullptr;
    if (!written) error = "out of memory (starting the player)";
    int blocks = 0;
    uint64_t frames = 0;
    if (written) {
        play_mute_channels(player, muted);
        RenderOutput out{wav, error};
        blocks = render_blocks(player, append_block, &out);
        written = !out.failed;
        frames = static_cast<uint64_t>(blocks) *
                 static_cast<uint64_t>(korvex_player_block_frames(player));
    }
    korvex_player_free(player);
    korvex_song_free(song);
    if (written) {
        std::fprintf(stderr, "Rendered %d blocks, %.2f seconds of audio\n", blocks,
                     static_cast<double>(frames) / options.sample_rate);
        written = wav_writer_finish(wav, error);
    }
    return written;
}
