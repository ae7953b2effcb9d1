// korvex_compose: compiles a score into an XM module whose samples are the rendered instrument
// sounds, and optionally into the C++ source that embeds the module in the program.
//   korvex_compose SCORE [--xm OUT.xm] [--cpp OUT.cpp]
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "module/xm_writer.h"
#include "synth/rendered_samples.h"
#include "synth/embedded_render_program.h"
#include "synth/render_program.h"
#include "tools/byte_array_source.h"
#include "tools/compose_module.h"
#include "tools/score_parser.h"

namespace {

struct Options {
    std::string score;
    std::string xm;
    std::string cpp;
};

bool parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--xm" || arg == "--cpp") && i + 1 < argc) {
            (arg == "--xm" ? options.xm : options.cpp) = argv[++i];
        } else if (arg.rfind("--", 0) != 0 && options.score.empty()) {
            options.score = arg;
        } else {
            return false;
        }
    }
    return !options.score.empty();
}

bool read_file(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
    return !in.bad();
}

// Writes to a temporary name beside the file, then renames, so that no half file is left.
bool write_file(const std::string& path, const void* data, size_t size) {
    std::string temporary = path + ".tmp";
    std::FILE* out = std::fopen(temporary.c_str(), "wb");
    if (!out) return false;
    bool ok = std::fwrite(data, 1, size, out) == size;
    ok = std::fclose(out) == 0 && ok;
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

// Each instrument's sample holds what the loader's hook would put there.
std::vector<std::vector<int16_t>> instrument_samples(const Score& score, const RenderSlots& slots) {
    std::vector<std::vector<int16_t>> samples;
    for (size_t i = 0; i < score.instruments.size(); ++i) {
        std::vector<int16_t> values(score.instruments[i].length, 0);
        rendered_sample_fill(slots, values.data(), static_cast<int32_t>(values.size() * 2),
                             static_cast<int32_t>(i));
        samples.push_back(std::move(values));
    }
    return samples;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, options)) {
        std::cerr << "usage: korvex_compose SCORE [--xm OUT.xm] [--cpp OUT.cpp]\n";
        return 2;
    }
    std::string text;
    if (!read_file(options.score, text)) {
        std::cerr << options.score << ": cannot be read\n";
        return 2;
    }
    Score score;
    ScoreError error;
    if (!score_parse(text, score, error)) {
        std::cerr << options.score << ":" << error.line << ": " << error.message << "\n";
        return 1;
    }

    // The instruments' sounds, rendered as the program renders them at start.
    RenderSlots slots;
    render_program_run(embedded_render_program(), slots, nullptr);
    std::vector<uint8_t> module = xm_write(compose_module(score, instrument_samples(score, slots)));

    if (!options.xm.empty() && !write_file(options.xm, module.data(), module.size())) {
        std::cerr << options.xm << ": cannot be written\n";
        return 2;
    }
    if (!options.cpp.empty()) {
        std::string name = options.score.substr(options.score.rfind('/') + 1);
        std::string source = byte_array_source(module, name);
        if (!write_file(options.cpp, source.data(), source.size())) {
            std::cerr << options.cpp << ": cannot be written\n";
            return 2;
        }
    }
    return 0;
}
