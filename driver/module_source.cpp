// Where the song comes from: the built-in song with its console text, or a module file.
#include "driver/module_source.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "driver/printable.h"
#include "face/render_phase.h"
#include "platform/files.h"

namespace {

// The largest module the loader takes (it counts the bytes in 32 bits), and what is said of
// one larger, in the library's words.
constexpr size_t MODULE_BYTES_MAX = INT32_MAX;
constexpr const char* MODULE_TOO_LARGE = "module larger than 2 GB";

// A module on standard input is read whole into memory first, up to the largest module the
// loader takes; reading stops as soon as the bytes cannot be a module or pass that size. A
// regular file there says its size first: one too large is refused before a byte is read.
korvex_song* load_standard_input(const korvex_program* program, char* error, size_t error_size) {
    standard_input_binary();
    std::vector<uint8_t> bytes;
    int64_t size = file_size(stdin);
    int64_t at = size >= 0 ? file_position(stdin) : -1;
    if (at >= 0 && size - at > static_cast<int64_t>(MODULE_BYTES_MAX)) {
        std::snprintf(error, error_size, "%s", MODULE_TOO_LARGE);
        return nullptr;
    }
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0) {
        if (bytes.size() + got > MODULE_BYTES_MAX) {
            std::snprintf(error, error_size, "%s", MODULE_TOO_LARGE);
            return nullptr;
        }
        try {
            bytes.insert(bytes.end(), chunk, chunk + got);
        } catch (const std::bad_alloc&) {
            std::snprintf(error, error_size, "out of memory");
            return nullptr;
        }
        if (!korvex_song_could_start(bytes.data(), bytes.size())) {
            std::snprintf(error, error_size, "not an XM or MOD module");
            return nullptr;
        }
    }
    if (std::ferror(stdin)) {
        std::snprintf(error, error_size, "cannot read standard input: %s", std::strerror(errno));
        return nullptr;
    }
    return program ? korvex_song_load_memory_with(bytes.data(), bytes.size(), program, nullptr,
                                                  error, error_size)
                   : korvex_song_load_memory(bytes.data(), bytes.size(), error, error_size);
}

// A note (C-0 to B-7) in any pattern's cells.
bool has_note(const korvex_song* song, const korvex_song_info& info) {
    for (int pattern = 0; pattern < info.patterns; ++pattern)
        for (int row = 0; row < korvex_song_pattern_rows(song, pattern); ++row)
            for (int channel = 0; channel < info.channels; ++channel) {
                korvex_cell cell;
                if (korvex_song_pattern_cell(song, pattern, row, channel, &cell) == KORVEX_OK &&
                    cell.note >= 1 && cell.note <= 96)
                    return true;
            }
    return false;
}

// A sample of any instrument with at least one frame.
bool has_sound(const korvex_song* song, const korvex_song_info& info) {
    for (int i = 1; i <= info.instruments; ++i) {
        korvex_instrument_info instrument;
        if (korvex_song_instrument(song, i, &instrument) != KORVEX_OK) continue;
        for (int k = 0; k < instrument.samples; ++k) {
            korvex_sample_info sample;
            if (korvex_song_sample(song, i, k, &sample) == KORVEX_OK && sample.length > 0)
                return true;
        }
    }
    return false;
}

// The channels of `channels` (bit c: channel c + 1) from `first` on, as "channel 11" or
// "channels 11, 12".
std::string channel_names(uint32_t channels, int first) {
    std::string names;
    int count = 0;
    for (int c = first; c < 32; ++c)
        if (channels & uint32_t{1} << c) {
            names += (count++ > 0 ? ", " : "") + std::to_string(c + 1);
        }
    return (count > 1 ? "channels " : "channel ") + names;
}

void print_filled_sample(int, int, void* user) {
    auto* console = static_cast<std::FILE*>(user);
    std::fputc('+', console);
    std::fflush(console);
}

} // namespace

korvex_song* module_source_load_builtin(std::FILE* console, const korvex_program* program,
                                        std::string& reason) {
    korvex_builtin_callbacks callbacks{render_phase_print_action, print_filled_sample, console};
    char error[256] = "";
    korvex_song* song =
        program ? korvex_song_load_builtin_with(program, &callbacks, error, sizeof error)
                : korvex_song_load_builtin(&callbacks, error, sizeof error);
    if (!song) reason = error;
    return song;
}

korvex_song* module_source_load_file(const std::string& path, const korvex_program* program,
                                     std::string& reason) {
    char error[256];
    korvex_song* song =
        path == "-" ? load_standard_input(program, error, sizeof error)
        : program ? korvex_song_load_file_with(path.c_str(), program, nullptr, error, sizeof error)
                  : korvex_song_load_file(path.c_str(), error, sizeof error);
    if (!song) reason = error;
    return song;
}

korvex_song* module_source_load_slot(const SlotNote& slot, const korvex_program* program,
                                     std::string& reason) {
    char error[256];
    korvex_song* song = korvex_song_load_slot(program, slot.slot, slot.note, error, sizeof error);
    if (!song) reason = error;
    return song;
}

std::string module_source_slot_name(const SlotNote& slot) {
    return "slot " + std::to_string(slot.slot);
}

void module_source_report_warning(const std::string& path, const korvex_song* song) {
    const char* warning = korvex_song_warning(song);
    if (warning[0] != '\0')
        std::fprintf(stderr, "korvex: %s\n", printable(path + ": warning: " + warning).c_str());
}

bool module_source_playable(const std::string& path, const korvex_song* song, std::string& reason) {
    // The loader's warning for a file that ends early: "file ends inside pattern 3; the rest is
    // silent". A module that loaded whole plays even without notes (it is silent on purpose).
    const std::string ends = "file ends ";
    std::string warning = korvex_song_warning(song);
    if (warning.rfind(ends, 0) != 0) return true;
    korvex_song_info info;
    korvex_song_get_info(song, &info);
    if (has_note(song, info) && has_sound(song, info)) return true;
    std::string where = warning.substr(ends.size(), warning.find(';') - ends.size());
    reason = "nothing left to play: the file ends ";
    int64_t size = -1;
    if (path != "-") {
        if (std::FILE* file = file_open_read(path)) {
            size = file_size(file);
            std::fclose(file);
        }
    }
    if (size >= 0) reason += "after " + std::to_string(size) + " bytes, ";
    reason += where + (has_note(song, info) ? ", before any sample's sound" : ", before any note");
    return false;
}

void module_source_report_channels(const std::string& name, const korvex_song* song,
                                   const PlayChoice& choice) {
    korvex_song_info info;
    korvex_song_get_info(song, &info);
    if (info.channels >= 32) return;
    const struct {
        const char* option;
        uint32_t channels;
    } lists[] = {{"--mute", choice.muted}, {"--solo", choice.soloed}};
    for (const auto& list : lists) {
        if ((list.channels >> info.channels) == 0) continue;
        std::string line = name + ": warning: " + list.option + " names " +
                           channel_names(list.channels, info.channels) + "; the module has " +
                           std::to_string(info.channels) + " channels";
        std::fprintf(stderr, "korvex: %s\n", printable(line).c_str());
    }
}
