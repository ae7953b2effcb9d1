// Program entry: the render phase, then what the command line asks for.
#include "driver/command_line.h"
#include "driver/render_phase.h"
#include "driver/wav_file.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Writes every non-empty slot N as DIR/slotNN.wav; false after the first failure.
bool dump_slots(const std::string& dir, std::string& error) {
    for (int s = 0; s < SLOT_COUNT; s++) {
        if (render_slots.length[s] == 0) continue;
        char name[16];
        std::snprintf(name, sizeof name, "/slot%02d.wav", s);
        if (!wav_file_write_doubles(dir + name, render_slots.samples[s].get(),
                                    static_cast<size_t>(render_slots.length[s]), error)) {
            return false;
        }
    }
    return true;
}

bool writable_folder(const std::string& dir) {
    struct stat info;
    return stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           access(dir.c_str(), W_OK | X_OK) == 0;
}

int run_dump_slots(const std::string& dir) {
    // Checked before rendering so that a wrong folder fails at once.
    if (!writable_folder(dir)) {
        std::fprintf(stderr, "korvex: cannot write to folder %s\n", dir.c_str());
        return 2;
    }
    render_phase_run(stderr);
    std::fputc('\n', stderr);
    std::string error;
    if (!dump_slots(dir, error)) {
        std::fprintf(stderr, "korvex: %s\n", error.c_str());
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CommandLine line = command_line_parse(argc, argv);
    if (!line.valid) {
        std::fprintf(stderr, "korvex: %s\n", line.error.c_str());
        return 2;
    }
    if (line.help) {
        std::fputs(command_line_usage(), stdout);
        return 0;
    }
    if (!line.dump_slots_dir.empty()) return run_dump_slots(line.dump_slots_dir);
    render_phase_run(stdout);
    return 0;
}
