// korvex_compose: compiles a score into an XM module whose samples are the instrument sounds a
// render program renders (--xm: the module for any tracker), and into the C++ source that embeds
// the module's recipe in the program (--cpp: the same module with silence in every sample the
// program fills, since the program renders those sounds itself and silence packs to nothing);
// assembles the render program's text into the C++ source that embeds it.
//   korvex_compose [SCORE] [--program PROGRAM.kvp] [--xm OUT.xm] [--recipe-xm OUT.xm]
//                  [--cpp OUT.cpp] [--program-cpp OUT.cpp]
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "module/xm_writer.h"
#include "synth/program_text.h"
#include "synth/rendered_samples.h"
#include "synth/render_program.h"
#include "tools/byte_array_source.h"
#include "tools/compose_module.h"
#include "tools/program_source.h"
#include "tools/score_parser.h"
#include "tools/score_slots.h"

namespace {

struct Options {
    std::string score;
    std::string program;
    std::string xm;
    std::string recipe_xm;
    std::string cpp;
    std::string program_cpp;
};

bool parse_options(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string* value = arg == "--xm"            ? &options.xm
                             : arg == "--recipe-xm"   ? &options.recipe_xm
                             : arg == "--cpp"         ? &options.cpp
                             : arg == "--program"     ? &options.program
                             : arg == "--program-cpp" ? &options.program_cpp
                                                      : nullptr;
        if (value && i + 1 < argc) {
            *value = argv[++i];
        } else if (arg.rfind("--", 0) != 0 && options.score.empty()) {
            options.score = arg;
        } else {
            return false;
        }
    }
    bool module_out = !options.xm.empty() || !options.recipe_xm.empty() || !options.cpp.empty();
    if (module_out && options.score.empty()) return false;
    if (!options.program_cpp.empty() && options.program.empty()) return false;
    return !options.score.empty() || !options.program.empty();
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

std::string file_name(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// Each instrument's sample holds what the loader's hook would put there: its slot's sound; in
// the recipe, silence (the hook fills it when the song loads).
std::vector<std::vector<int16_t>> instrument_samples(const Score& score, const RenderSlots& slots,
                                                     bool recipe) {
    std::vector<std::vector<int16_t>> samples;
    for (const ScoreInstrument& instrument : score.instruments) {
        std::vector<int16_t> values(instrument.length, 0);
        int slot = instrument.sound.slot;
        if (slot != 0 && !recipe)
            rendered_slot_to_pcm16(slot_samples(slots, slot), slot_length(slots, slot),
                                   values.data(), static_cast<int32_t>(values.size()));
        samples.push_back(std::move(values));
    }
    return samples;
}

// The score's slots and the program's instrument lines must agree: a player of the song with
// this program fills each instrument from the slot the program names.
bool same_slots(const Score& score, const ProgramData& program, ScoreError& error) {
    for (size_t i = 0; i < score.instruments.size(); ++i) {
        const ScoreSlot& sound = score.instruments[i].sound;
        int32_t mapped = program_instrument_slot(program, static_cast<int32_t>(i + 1));
        if (sound.slot == 0 && mapped < 0) continue;
        if (sound.slot != mapped) {
            error.line = sound.line;
            error.message = "instrument " + std::to_string(i + 1) + " takes " +
                            (sound.slot ? "slot " + std::to_string(sound.slot) : "no slot") +
                            " here, but " +
                            (mapped < 0 ? "no slot" : "slot " + std::to_string(mapped)) +
                            " in the render program";
            return false;
        }
    }
    return true;
}

bool uses_slots(const Score& score) {
    for (const ScoreInstrument& instrument : score.instruments)
        if (instrument.sound.slot != 0) return true;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    if (!parse_options(argc, argv, options)) {
        std::cerr << "usage: korvex_compose [SCORE] [--program PROGRAM.kvp] [--xm OUT.xm] "
                     "[--recipe-xm OUT.xm] [--cpp OUT.cpp] [--program-cpp OUT.cpp]\n";
        return 2;
    }
    std::string text;
    ProgramData program;
    if (!options.program.empty()) {
        if (!read_file(options.program, text)) {
            std::cerr << options.program << ": cannot be read\n";
            return 2;
        }
        std::vector<std::string> errors;
        if (!program_text_parse(text, options.program, program, errors)) {
            for (const std::string& line : errors)
                std::cerr << line << "\n";
            return 1;
        }
    }

    std::vector<uint8_t> module;
    std::vector<uint8_t> recipe;
    if (!options.score.empty()) {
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
        if (uses_slots(score) && options.program.empty()) {
            std::cerr << options.score
                      << ": its instruments take render slots: give the program with --program\n";
            return 2;
        }
        // The instruments' sounds, rendered as a player renders them before the song.
        RenderSlots slots;
        render_program_run(program_view(program), slots, nullptr);
        if ((!options.program.empty() && !same_slots(score, program, error)) ||
            !score_take_slots(score, slots.length, error)) {
            std::cerr << options.score << ":" << error.line << ": " << error.message << "\n";
            return 1;
        }
        module = xm_write(compose_module(score, instrument_samples(score, slots, false)));
        recipe = xm_write(compose_module(score, instrument_samples(score, slots, true)));
    }

    // Nothing is written before everything has been read, rendered and checked.
    if (!options.xm.empty() && !write_file(options.xm, module.data(), module.size())) {
        std::cerr << options.xm << ": cannot be written\n";
        return 2;
    }
    if (!options.recipe_xm.empty() &&
        !write_file(options.recipe_xm, recipe.data(), recipe.size())) {
        std::cerr << options.recipe_xm << ": cannot be written\n";
        return 2;
    }
    if (!options.cpp.empty()) {
        std::string source = byte_array_source(recipe, file_name(options.score));
        if (!write_file(options.cpp, source.data(), source.size())) {
            std::cerr << options.cpp << ": cannot be written\n";
            return 2;
        }
    }
    if (!options.program_cpp.empty()) {
        std::string source = program_source(program, file_name(options.program));
        if (!write_file(options.program_cpp, source.data(), source.size())) {
            std::cerr << options.program_cpp << ": cannot be written\n";
            return 2;
        }
    }
    return 0;
}
