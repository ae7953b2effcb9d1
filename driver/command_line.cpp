// Parsing of korvex's options: one CLI11 definition gives the options, their forms
// (--seconds 5, --seconds=5), the bare file arguments and the help text.
#include "driver/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace {

CommandLine invalid(std::string error) {
    CommandLine line;
    line.valid = false;
    line.error = std::move(error);
    return line;
}

const char* const SECONDS_ERROR = "option --seconds needs a number of seconds from above 0 to 86400";

// A song time in seconds, written as decimal digits with at most one point: above 0, at most a
// day. Hexadecimal, exponents, signs and blanks are not numbers here.
bool parse_seconds(const std::string& text, double& seconds) {
    bool digit = false;
    bool point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (!digit) return false;
    double value = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(value) || value <= 0.0 || value > MAX_SECONDS) return false;
    seconds = value;
    return true;
}

// A note in tracker notation, "C-4", "C#4" or "c#4" (octaves 0..7), as 1..96; 0 when `text` is
// none.
int parse_note(const std::string& text) {
    static const char names[] = "C-C#D-D#E-F-F#G-G#A-A#B-";
    if (text.size() != 3 || text[2] < '0' || text[2] > '7') return 0;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    for (int semitone = 0; semitone < 12; semitone++)
        if (names[2 * semitone] == letter && names[2 * semitone + 1] == text[1])
            return (text[2] - '0') * 12 + semitone + 1;
    return 0;
}

struct Definition {
    CLI::App app{"Korvex: renders its instruments and plays its song, or plays XM and MOD modules", "korvex"};
    std::string seconds_text;
    std::string slot_text;
    std::string note_text;
    std::vector<std::string> module_options;
    std::vector<std::string> files;
    CLI::Option* module_option = nullptr;
    CLI::Option* files_option = nullptr;
};

void define(Definition& d, CommandLine& line) {
    CLI::App& app = d.app;
    app.set_help_flag(); // --help is ours, so that it combines with nothing and prints our text
    // CLI11 takes "/x" for an option on Windows; there as anywhere it is a path.
    app.allow_windows_style_options(false);
    app.allow_extras();
    app.add_flag("-h,--help", line.help, "show this text");
    app.add_flag("--version", line.version, "show the program's and the library's version");
    app.add_option("--render", line.render_path, "render offline to a 16-bit stereo WAV ('-': standard output)")
        ->type_name("OUT.wav");
    d.module_option =
        app.add_option("--module", d.module_options, "play an XM or MOD module from disk (also as a bare FILE)")
            ->type_name("FILE.xm")
            ->allow_extra_args(false);
    app.add_option("--seconds", d.seconds_text, "stop after N seconds of song time")
        ->type_name("N");
    app.add_flag("--loop", line.play.loop, "play a module on past its end until stopped");
    app.add_option("--info", line.info_path, "describe a module and exit")->type_name("FILE");
    app.add_option("--program", line.program_path, "synthesize instruments with this render program")
        ->type_name("FILE.kvp");
    app.add_flag("--print-program", line.print_program, "write the render program as text");
    app.add_flag("--force", line.force, "replace an output file of another kind");
    app.add_option("--dump-slots", line.dump_slots_dir,
                   "write every rendered instrument sound into DIR as WAV and .xi files")
        ->type_name("DIR");
    app.add_option("--export-xm", line.export_xm_path,
                   "write the song with its synthesized samples as an XM module")
        ->type_name("OUT.xm");
    app.add_option("--pack", line.pack_path,
                   "write a standalone program that plays the song (OUT: Linux, OUT.exe: Windows)")
        ->type_name("OUT");
    app.add_option("--slot", d.slot_text, "play one slot of the render program alone, as a note")
        ->type_name("N");
    app.add_option("--note", d.note_text, "the note --slot plays (C-4: the sound as rendered)")
        ->type_name("NOTE");
    d.files_option =
        app.add_option("files", d.files, "XM or MOD modules to play in order ('-': standard input)");
}

// What an option needs, for the message when it is given without it.
std::string needs(const std::string& option) {
    if (option == "--render") return "an output file";
    if (option == "--module") return "a module file";
    if (option == "--info") return "a module file";
    if (option == "--dump-slots") return "a folder";
    if (option == "--program") return "a program file";
    if (option == "--export-xm") return "an output file";
    if (option == "--pack") return "an output file";
    if (option == "--slot") return "a slot number from 1 to 19";
    if (option == "--note") return "a note from C-0 to B-7, such as C-4 or F#2";
    return "a value";
}

} // namespace

CommandLine command_line_parse(int argc, const char* const* argv) {
    CommandLine line;
    Definition d;
    define(d, line);
    // An option given last without its value (or with the "--" that ends the options in its
    // place): CLI11 would say so in its own words. After "--" every argument is a file.
    for (int i = 1; i < argc && std::string(argv[i]) != "--"; i++) {
        std::string arg = argv[i];
        bool value_missing = i + 1 == argc || argv[i + 1][0] == '\0' ||
                             std::string(argv[i + 1]) == "--";
        if (arg == "--seconds" && value_missing) return invalid(SECONDS_ERROR);
        if ((arg == "--render" || arg == "--module" || arg == "--info" || arg == "--dump-slots" ||
             arg == "--program" || arg == "--export-xm" || arg == "--pack" || arg == "--slot" ||
             arg == "--note") &&
            value_missing)
            return invalid("option " + arg + " needs " + needs(arg));
    }
    try {
        d.app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return invalid(std::string(e.what()) + " (try --help)");
    }
    // CLI11 keeps the "--" that ended the options among what it did not take.
    for (const std::string& extra : d.app.remaining())
        if (extra.size() > 1 && extra[0] == '-' && extra != "--")
            return invalid("unknown option '" + extra.substr(0, extra.find('=')) + "' (try --help)");
    if (d.app.count("--seconds") > 0) {
        if (!parse_seconds(d.seconds_text, line.play.seconds)) return invalid(SECONDS_ERROR);
    }
    if (d.app.count("--slot") > 0) {
        const std::string& t = d.slot_text;
        bool number = !t.empty() && t.size() <= 2 &&
                      std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
        line.slot.slot = number ? std::stoi(t) : -1;
        if (line.slot.slot < 1 || line.slot.slot > 19)
            return invalid("option --slot needs " + needs("--slot"));
    }
    if (d.app.count("--note") > 0) {
        line.slot.note = parse_note(d.note_text);
        if (line.slot.note == 0) return invalid("option --note needs " + needs("--note"));
        if (line.slot.slot < 0) return invalid("option --note goes with --slot");
    }
    // --module and bare files, in the order the command line gives them.
    size_t next_module = 0;
    size_t next_file = 0;
    for (const CLI::Option* option : d.app.parse_order()) {
        bool is_module = option == d.module_option;
        if (!is_module && option != d.files_option) continue;
        std::vector<std::string>& list = is_module ? d.module_options : d.files;
        size_t& next = is_module ? next_module : next_file;
        if (next >= list.size()) continue;
        if (list[next].empty()) return invalid("option --module needs a module file");
        line.modules.push_back(list[next++]);
    }
    if (!line.dump_slots_dir.empty() && (!line.render_path.empty() || !line.modules.empty()))
        return invalid("option --dump-slots does not combine with --render or modules");
    if (!line.export_xm_path.empty() &&
        (!line.render_path.empty() || !line.dump_slots_dir.empty() || !line.info_path.empty()))
        return invalid("option --export-xm does not combine with --render, --dump-slots or --info");
    if (!line.pack_path.empty() &&
        (!line.render_path.empty() || !line.dump_slots_dir.empty() || !line.info_path.empty() ||
         !line.export_xm_path.empty() || line.print_program || line.slot.slot >= 0 ||
         line.play.loop || line.play.seconds != 0))
        return invalid("option --pack combines with a module, --program and --force alone");
    if (!line.pack_path.empty() && line.modules.size() > 1)
        return invalid("option --pack takes one module");
    if (line.slot.slot >= 0 && (!line.modules.empty() || !line.dump_slots_dir.empty() ||
                                !line.info_path.empty() || line.print_program))
        return invalid("option --slot does not combine with modules, --dump-slots, --info or "
                       "--print-program");
    if (!line.export_xm_path.empty() && line.modules.size() > 1)
        return invalid("option --export-xm takes one module");
    if (!line.render_path.empty() && line.modules.size() > 1)
        return invalid("option --render takes one module");
    if (line.print_program && (!line.render_path.empty() || !line.modules.empty() ||
                               !line.dump_slots_dir.empty() || !line.info_path.empty() ||
                               !line.export_xm_path.empty()))
        return invalid("option --print-program combines with --program alone");
    bool stdin_module = line.info_path == "-" ||
                        std::find(line.modules.begin(), line.modules.end(), "-") != line.modules.end();
    if (line.program_path == "-" && stdin_module)
        return invalid("standard input cannot give both the program and a module");
    if (line.play.loop && !line.render_path.empty() && line.play.seconds == 0)
        return invalid("option --loop with --render needs --seconds");
    return line;
}

std::string command_line_usage() {
    return "usage: korvex [options] [FILE.xm ...]\n"
           "  (no options)        render the instruments and play the embedded song\n"
           "  FILE.xm ...         play XM or MOD modules in order, each to its end ('-': standard\n"
           "                      input)\n"
           "  --module FILE.xm    the same, for one module\n"
           "  --render OUT.wav    render offline to a 16-bit stereo WAV ('-': standard output)\n"
           "  --seconds N         stop after N seconds of song time (the embedded song: 120)\n"
           "  --loop              play a module on past its end until stopped\n"
           "  --info FILE.xm      describe a module: format, title, channels, patterns, length\n"
           "  --dump-slots DIR    write every rendered instrument sound into DIR: slotNN.wav\n"
           "                      (exact), slotNN-16bit.wav and slotNN.xi (for trackers)\n"
           "  --export-xm OUT.xm  write the song (a module, or the embedded song) with its\n"
           "                      synthesized samples as an XM module for any tracker\n"
           "  --pack OUT          write a standalone program that plays the song (a module, or\n"
           "                      the embedded song) as korvex plays its own: OUT for Linux,\n"
           "                      OUT.exe for Windows\n"
           "  --program FILE.kvp  synthesize the instruments with this render program ('-':\n"
           "                      standard input): the built-in song's, or a module's mapped ones\n"
           "  --print-program     write the render program as text (the built-in one by default)\n"
           "  --slot N            play slot N of the render program alone, as one note (also\n"
           "                      with --render or --export-xm)\n"
           "  --note NOTE         the note --slot plays: C-4 (the default) plays the sound as\n"
           "                      rendered; C-3 an octave lower, F#4, ...\n"
           "  --force             let --render, --export-xm, --dump-slots and --pack replace\n"
           "                      files of another kind\n"
           "  --version           show the version\n"
           "  --help              show this text\n"
           "Keys while a module plays: space pauses, left and right seek 10 s, n and p go to the\n"
           "next and previous module, q or Escape quits. Escape ends the embedded song.\n"
#ifdef _WIN32
           "Without a sound device: korvex --render OUT.wav\n";
#else
           "Without a sound card: SDL_AUDIODRIVER=dummy korvex\n";
#endif
}
