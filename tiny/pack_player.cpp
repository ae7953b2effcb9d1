// korvex-player: the program that `korvex --pack` fills with a song. It finds the song at the end
// of its own file (its stub unpacked it there) and plays it as korvex-tiny plays Korvex's own:
// the banner with the song's title, the render progress and a "+" for every filled sample,
// then live play with the status line until Escape or the song's end (120 s of song time for
// Korvex's own song). KORVEX_PCM_OUT=FILE writes the performance's PCM, as korvex-tiny does.
// A file that holds no song, or a damaged one, ends the program with one line and exit code 2.
#include <cstdio>
#include <vector>

#include "face/pack_song.h"
#include "face/render_phase.h"
#include "platform/console.h"
#include "platform/files.h"
#include "tiny/tiny_play.h"

namespace {

int fail(const char* why, const char* detail = nullptr) {
    std::fprintf(stderr, "korvex: this packed program cannot play: %s%s%s\n", why,
                 detail ? ": " : "", detail ? detail : "");
    return 2;
}

// The whole of the program's own file.
bool read_own_file(std::vector<uint8_t>& bytes) {
    std::FILE* file = file_open_own_program();
    if (file == nullptr) return false;
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    bool read = !std::ferror(file);
    std::fclose(file);
    return read;
}

// The first line of a program's mistakes.
const char* first_line(char* text) {
    for (char* c = text; *c != '\0'; ++c)
        if (*c == '\n') *c = '\0';
    return text;
}

} // namespace

int main() {
    std::vector<uint8_t> file;
    if (!read_own_file(file)) return fail("its file cannot be read");
    PackedSong packed;
    const char* why = nullptr;
    if (!pack_song_read(file.data(), file.size(), packed, why)) return fail(why);
    file.clear();
    file.shrink_to_fit();

    char error[512] = "";
    korvex_program* program = nullptr;
    if (!packed.program.empty()) {
        program = korvex_program_load_text(packed.program.data(), packed.program.size(),
                                           "program", error, sizeof error);
        if (program == nullptr) return fail("its render program is damaged", first_line(error));
    }
    bool builtin = (packed.flags & PACK_SONG_BUILTIN) != 0;
    const char* pcm_path = tiny_pcm_path();
    if (pcm_path == nullptr) console_open();
    if (builtin)
        render_phase_print_banner(stdout);
    else
        render_phase_print_title_banner(stdout, packed.title.c_str());
    korvex_builtin_callbacks callbacks{render_phase_print_action, tiny_print_filled_sample, stdout};
    korvex_song* song = nullptr;
    if (builtin)
        song = program ? korvex_song_load_builtin_with(program, &callbacks, error, sizeof error)
                       : korvex_song_load_builtin(&callbacks, error, sizeof error);
    else if (program)
        song = korvex_song_load_memory_with(packed.module.data(), packed.module.size(), program,
                                            &callbacks, error, sizeof error);
    else
        song = korvex_song_load_memory(packed.module.data(), packed.module.size(), error,
                                       sizeof error);
    korvex_program_free(program);
    if (song == nullptr) {
        std::fputs("\n", stdout);
        return fail("its song does not load", error);
    }
    int exit_code = tiny_play(song, pcm_path);
    korvex_song_free(song);
    return exit_code;
}
