// Where the song comes from: the built-in song with its console text, or a module file.
#include "driver/module_source.h"

#include "driver/render_phase.h"

namespace {

void print_filled_sample(int, int, void* user) {
    auto* console = static_cast<std::FILE*>(user);
    std::fputc('+', console);
    std::fflush(console);
}

} // namespace

korvex_song* module_source_load_builtin(std::FILE* console) {
    korvex_builtin_callbacks callbacks{render_phase_print_action, print_filled_sample, console};
    return korvex_song_load_builtin(&callbacks, nullptr, 0);
}

korvex_song* module_source_load_file(const std::string& path, std::string& reason) {
    char error[256];
    korvex_song* song = korvex_song_load_file(path.c_str(), error, sizeof error);
    if (!song) reason = error;
    return song;
}
