// Program entry: the render phase, the load of the song and its playback, live or offline;
// or what else the command line asks for.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "driver/command_line.h"
#include "driver/module_source.h"
#include "driver/playback_phase.h"
#include "driver/render_command.h"
#include "driver/render_phase.h"
#include "driver/wav_file.h"
#include "platform/console.h"

namespace {

constexpr int EXIT_BAD_USE = 2;

bool writable_folder(const std::string& dir) {
    struct stat info;
    return stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           access(dir.c_str(), W_OK | X_OK) == 0;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "korvex: %s\n", message.c_str());
    return EXIT_BAD_USE;
}

// Writes every non-empty slot N as DIR/slotNN.wav; false after the first failure.
bool dump_slots(const RenderSlots& slots, const std::string& dir, std::string& error) {
    for (int s = 0; s < SLOT_COUNT; s++) {
        if (slots.length[s] == 0) continue;
        char name[16];
        std::snprintf(name, sizeof name, "/slot%02d.wav", s);
        if (!wav_file_write_doubles(dir + name, slots.samples[s].get(),
                                    static_cast<size_t>(slots.length[s]), error)) {
            return false;
        }
    }
    return true;
}

int run_dump_slots(const std::string& dir) {
    // Checked before rendering so that a wrong folder fails at once.
    if (!writable_folder(dir)) return fail("cannot write to folder " + dir);
    RenderSlots slots;
    render_phase_run(stderr, slots);
    std::fputc('\n', stderr);
    std::string error;
    if (!dump_slots(slots, dir, error)) return fail(error);
    return 0;
}

// The song to play: a module from disk, or the embedded one with the rendered instruments
// (after the render phase, whose text goes to `console`).
korvex_song* load_song(const CommandLine& line, std::FILE* console, int& exit_code) {
    if (!line.module_path.empty()) {
        std::string reason;
        korvex_song* song = module_source_load_file(line.module_path, reason);
        if (!song) exit_code = fail(line.module_path + ": " + reason);
        return song;
    }
    render_phase_print_banner(console);
    korvex_song* song = module_source_load_builtin(console);
    if (!song) {
        std::fputs("Error loading song\n", console);
        exit_code = 1;
    }
    return song;
}

int run_render(const CommandLine& line) {
    WavWriter wav;
    std::string error;
    if (!render_command_open(wav, line.render_path, error)) return fail(error);
    int exit_code = 0;
    korvex_song* song = load_song(line, stderr, exit_code);
    if (!song) {
        render_command_abandon(wav);
        return exit_code;
    }
    bool from_disk = !line.module_path.empty();
    std::fputc('\n', stderr);
    if (!render_command_run(song, wav, line.seconds, from_disk, error)) return fail(error);
    return 0;
}

int run_live(const CommandLine& line) {
    console_open();
    int exit_code = 0;
    korvex_song* song = load_song(line, stdout, exit_code);
    if (!song) return exit_code;
    // A module from disk stops at its end; the embedded song plays to the time limit.
    bool from_disk = !line.module_path.empty();
    playback_phase_run(song, line.seconds, from_disk);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CommandLine line = command_line_parse(argc, argv);
    if (!line.valid) return fail(line.error);
    if (line.help) {
        std::fputs(command_line_usage(), stdout);
        return 0;
    }
    if (!line.dump_slots_dir.empty()) return run_dump_slots(line.dump_slots_dir);
    if (!line.render_path.empty()) return run_render(line);
    return run_live(line);
}
