// Program entry: the render phase, the load of the song and its playback, live or offline;
// or what else the command line asks for.
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "driver/command_line.h"
#include "driver/export_files.h"
#include "driver/folders.h"
#include "driver/live_session.h"
#include "driver/module_info.h"
#include "driver/module_player.h"
#include "driver/module_source.h"
#include "driver/output_file.h"
#include "driver/pack_command.h"
#include "driver/printable.h"
#include "driver/program_source.h"
#include "driver/render_command.h"
#include "driver/wav_file.h"
#include "face/render_phase.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/program_arguments.h"

namespace {

constexpr int EXIT_BAD_USE = 2;

int fail(const std::string& message) {
    std::fprintf(stderr, "korvex: %s\n", printable(message).c_str());
    return EXIT_BAD_USE;
}

constexpr const char* OUT_OF_MEMORY = "out of memory";

// A failure for want of memory, with what was being done.
int fail_for_memory(const std::string& doing) {
    return fail(std::string(OUT_OF_MEMORY) + " (" + doing + ")");
}

// What a program's run is called in messages: its file, or Korvex's own.
std::string program_name(const CommandLine& line) {
    if (line.program_path.empty()) return "Korvex's own program";
    return line.program_path == "-" ? "the program on standard input" : line.program_path;
}

// The built-in song with `program`'s sounds, when it does not load: the canonical program's
// own line (exit code 1), or, with --program, the reason in one line (exit code 2).
int builtin_failed(const CommandLine& line, const std::string& reason, std::FILE* console) {
    if (line.program_path.empty()) {
        std::fputs("Error loading song\n", console);
        return 1;
    }
    std::fputc('\n', console); // ends the render progress line
    if (reason == OUT_OF_MEMORY)
        return fail_for_memory("rendering " + program_name(line) + " and loading the song");
    return fail(reason);
}

// Writes the three files of every rendered slot into `dir`.
int run_dump_slots(const CommandLine& line, const korvex_program* program) {
    const std::string& dir = line.dump_slots_dir;
    bool force = line.force;
    // Made and checked before rendering so that a wrong folder fails at once.
    if (std::string error; !make_folders(dir, error)) return fail(error);
    if (!folder_writable(dir)) return fail("cannot write to folder " + dir);
    if (std::string error; !force && !slot_files_replaceable(dir, error)) return fail(error);
    korvex_slots* slots = render_phase_run(stderr, program);
    std::fputc('\n', stderr);
    if (slots == nullptr) return fail_for_memory("rendering " + program_name(line));
    std::string error;
    bool written = slot_files_write(slots, program, dir, error);
    korvex_slots_free(slots);
    return written ? 0 : fail(error);
}

// The song to render: a module from disk, or the embedded one with the rendered instruments
// (after the render phase, whose text goes to standard error).
korvex_song* load_song(const CommandLine& line, const korvex_program* program, int& exit_code) {
    if (line.slot.slot >= 0) {
        std::string reason;
        korvex_song* song = module_source_load_slot(line.slot, program, reason);
        if (!song) exit_code = fail(reason);
        return song;
    }
    if (!line.modules.empty()) {
        const std::string& path = line.modules.front();
        std::string reason;
        korvex_song* song = module_source_load_file(path, program, reason);
        if (song && !module_source_playable(path, song, reason)) {
            korvex_song_free(song);
            song = nullptr;
        }
        if (!song) {
            exit_code = fail(path + ": " + reason);
            return nullptr;
        }
        module_source_report_warning(path, song);
        module_source_report_channels(path, song, line.play);
        return song;
    }
    render_phase_print_banner(stderr);
    std::string reason;
    korvex_song* song = module_source_load_builtin(stderr, program, reason);
    if (!song) exit_code = builtin_failed(line, reason, stderr);
    return song;
}

int run_render(const CommandLine& line, const korvex_program* program) {
    WavWriter wav;
    std::string error;
    if (!render_seconds_fit(line.play.seconds, error)) return fail(error);
    if (!render_output_distinct(line.render_path, line.modules, error)) return fail(error);
    if (!line.force && !output_replaceable(line.render_path, OutputFormat::wav, error))
        return fail(error);
    if (!render_command_open(wav, line.render_path, line.play.rate, error)) return fail(error);
    int exit_code = 0;
    korvex_song* song = load_song(line, program, exit_code);
    if (!song) {
        render_command_abandon(wav);
        return exit_code;
    }
    std::fputc('\n', stderr);
    if (!render_command_run(song, wav, play_options(song, line.play), play_choice_muted(line.play),
                            error))
        return fail(error);
    return 0;
}

// Writes the song (a module, or the built-in song) with its synthesized samples as an XM module.
int run_export_xm(const CommandLine& line, const korvex_program* program) {
    std::string error;
    if (!render_output_distinct(line.export_xm_path, line.modules, error)) return fail(error);
    if (!line.force && !output_replaceable(line.export_xm_path, OutputFormat::xm, error))
        return fail(error);
    // An output that cannot take the module at all fails before the song is made.
    if (Output output; !output_find(line.export_xm_path, output, error)) return fail(error);
    int exit_code = 0;
    korvex_song* song = load_song(line, program, exit_code);
    if (!song) return exit_code;
    if (line.modules.empty() && line.slot.slot < 0) std::fputc('\n', stderr);
    bool written = song_export_write(song, line.export_xm_path, error);
    korvex_song_free(song);
    return written ? 0 : fail(error);
}

// Describes each module in turn, a blank line between two; one that does not load is said on
// standard error and the others are still described.
int run_info(const std::vector<std::string>& paths, const korvex_program* program) {
    int exit_code = 0;
    int described = 0;
    for (size_t k = 0; k < paths.size(); ++k) {
        std::string reason;
        korvex_song* song = module_source_load_file(paths[k], program, reason);
        if (!song) {
            exit_code = fail(paths[k] + ": " + reason);
            continue;
        }
        if (described++ > 0) std::fputc('\n', stdout);
        std::fputs(module_info_text(paths[k], song).c_str(), stdout);
        const char* warning = korvex_song_warning(song);
        if (warning[0] != '\0') std::printf("warning:      %s\n", printable(warning).c_str());
        korvex_song_free(song);
    }
    return std::fflush(stdout) == 0 ? exit_code : fail("cannot write standard output");
}

int run_live(const CommandLine& line, const korvex_program* program) {
    if (!line.modules.empty() || line.slot.slot >= 0)
        return module_player_run(line.modules, line.play, program, line.slot);
    console_open();
    render_phase_print_banner(stdout);
    std::string reason;
    korvex_song* song = module_source_load_builtin(stdout, program, reason);
    if (!song) return builtin_failed(line, reason, stdout);
    LiveEnd end = live_session_run(song, play_options(song, line.play), LiveFace::builtin,
                                   play_choice_muted(line.play));
    korvex_song_free(song);
    return end == LiveEnd::no_device ? 1 : 0;
}

// Writes the program as text on standard output.
int run_print_program(const korvex_program* program) {
    size_t length = korvex_program_text(program, nullptr, 0);
    if (length == 0) return fail("the program cannot be written as text");
    std::string text(length + 1, '\0');
    korvex_program_text(program, text.data(), text.size());
    text.resize(length);
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : fail("cannot write standard output");
}

// The program: the command line, then the command it asks for.
int run(int argc, char** argv) {
    ProgramArguments arguments = program_arguments(argc, argv);
    CommandLine line = command_line_parse(arguments.count(), arguments.pointers.data());
    if (!line.valid) return fail(line.error);
    if (line.help) {
        std::fputs(command_line_usage().c_str(), stdout);
        return 0;
    }
    if (line.version) {
        std::printf("korvex %s (libkorvex %s)\n", KORVEX_VERSION_STRING, korvex_version());
        return 0;
    }
    // The program is read first: a mistake in it ends the run before any other work. Without
    // --program, Korvex's own (songs from disk then keep their own samples).
    std::unique_ptr<korvex_program, void (*)(korvex_program*)> program{nullptr,
                                                                       korvex_program_free};
    bool own_program_needed =
        line.print_program || !line.dump_slots_dir.empty() || line.slot.slot >= 0;
    if (!line.program_path.empty() || own_program_needed) {
        std::string error;
        program.reset(program_source_load(line.program_path, error));
        if (!program) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return EXIT_BAD_USE;
        }
    }
    if (line.print_program) return run_print_program(program.get());
    if (line.info) return run_info(line.modules, program.get());
    if (!line.dump_slots_dir.empty()) return run_dump_slots(line, program.get());
    if (!line.export_xm_path.empty()) return run_export_xm(line, program.get());
    if (!line.pack_path.empty()) {
        PackRequest request{line.pack_path, line.modules.empty() ? "" : line.modules.front(),
                            line.program_path, line.force};
        return pack_command_run(request, program.get());
    }
    if (!line.render_path.empty()) return run_render(line, program.get());
    return run_live(line, program.get());
}
} // namespace

int main(int argc, char** argv) {
    // Whatever runs out of memory ends the program with one line, as a module that cannot be
    // loaded does.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        return fail_for_memory("running the command");
    }
}
