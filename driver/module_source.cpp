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

void print_filled_sample(int, int, void* user) {
    auto* console = static_cast<std::FILE*>(user);
    std::fputc('+', console);
    std::fflush(console);
}

} // namespace

korvex_song* module_source_load_builtin(std::FILE* console, const korvex_program* program) {
    korvex_builtin_callbacks callbacks{render_phase_print_action, print_filled_sample, console};
    return program ? korvex_song_load_builtin_with(program, &callbacks, nullptr, 0)
                   : korvex_song_load_builtin(&callbacks, nullptr, 0);
}

korvex_song* module_source_load_file(const std::string& path, const korvex_program* program,
                                     std::string& reason) {
    char error[256];
    korvex_song* song =
        path == "-"  ? load_standard_input(program, error, sizeof error)
        : program    ? korvex_song_load_file_with(path.c_str(), program, nullptr, error, sizeof error)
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
