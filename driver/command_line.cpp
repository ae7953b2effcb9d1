// Parsing of korvex's options: one table (OPTIONS) names every option, what its value must
// be and its lines in the usage text; CLI11 reads the command line by it (the forms --seconds 5
// and --seconds=5, the bare file arguments), the checks and the usage text follow it, and the
// sound options' rows are the shared table of face/sound_options.h that the web renderer reads
// too.
#include "driver/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <vector>

#include "face/sound_options.h"

namespace {

CommandLine invalid(std::string error) {
    CommandLine line;
    line.valid = false;
    line.error = std::move(error);
    return line;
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

// The values CLI11 reads before they are checked.
struct Values {
    std::string slot;
    std::string note;
    std::string sound[SOUND_OPTION_COUNT]; // in the order of SOUND_OPTIONS
    std::vector<std::string> modules;      // --module, one each
    std::vector<std::string> files;        // the bare arguments
};

enum class Takes {
    NOTHING, // a line of the usage text alone
    FLAG,    // no value: sets `flag`
    TEXT,    // one value, into `line_text` or `value_text`
    SOUND,   // a sound option: its row of SOUND_OPTIONS gives the rest
    MODULE,  // --module: one module file each time
    FILES,   // the bare arguments
};

struct OptionRow {
    const char* name; // "--render"; for NOTHING and FILES, the usage text's own words
    Takes takes;
    const char* value_name; // as the usage names the value
    const char* needs;      // what the value must be, in the line when it is missing
    const char* usage;      // the usage text's lines after the name ("\n" continues them)
    std::string CommandLine::*line_text = nullptr;
    std::string Values::*value_text = nullptr;
    bool& (*flag)(CommandLine&) = nullptr; // where a FLAG goes
};

const OptionRow OPTIONS[] = {
    {"(no options)", Takes::NOTHING, nullptr, nullptr,
     "render the instruments and play the embedded song"},
    {"FILE.xm|.mod ...", Takes::FILES, nullptr, nullptr,
     "play XM or MOD modules in order, each to its end ('-': standard\ninput)"},
    {"--module", Takes::MODULE, "FILE", "a module file", "the same, for one module"},
    {"--render", Takes::TEXT, "OUT.wav", "an output file",
     "render offline to a 16-bit stereo WAV ('-': standard output)", &CommandLine::render_path},
    {"--seconds", Takes::SOUND},
    {"--loop", Takes::FLAG, nullptr, nullptr, "play a module on past its end until stopped",
     nullptr, nullptr, [](CommandLine& line) -> bool& { return line.play.loop; }},
    {"--rate", Takes::SOUND},
    {"--interpolation", Takes::SOUND},
    {"--gain", Takes::SOUND},
    {"--stereo", Takes::SOUND},
    {"--mute", Takes::SOUND},
    {"--solo", Takes::SOUND},
    {"--info", Takes::FLAG, nullptr, nullptr,
     "describe each module given (XM or MOD): format, title, channels,\npatterns, length, "
     "instruments",
     nullptr, nullptr, [](CommandLine& line) -> bool& { return line.info; }},
    {"--dump-slots", Takes::TEXT, "DIR", "a folder",
     "write every rendered instrument sound into DIR: slotNN.wav\n(exact), slotNN-16bit.wav and "
     "slotNN.xi (for trackers)",
     &CommandLine::dump_slots_dir},
    {"--export-xm", Takes::TEXT, "OUT.xm", "an output file",
     "write the song (a module, or the embedded song) with its\nsynthesized samples as an XM "
     "module for any tracker",
     &CommandLine::export_xm_path},
    {"--pack", Takes::TEXT, "OUT", "an output file",
     "write a standalone program that plays the song (a module, or\nthe embedded song) as korvex "
     "plays its own: OUT for Linux,\nOUT.exe for Windows, OUT.html for a web page",
     &CommandLine::pack_path},
    {"--program", Takes::TEXT, "FILE.kvp", "a program file",
     "synthesize the instruments with this render program ('-':\nstandard input): the built-in "
     "song's, or a module's mapped ones",
     &CommandLine::program_path},
    {"--print-program", Takes::FLAG, nullptr, nullptr,
     "write the render program as text (the built-in one by default)", nullptr, nullptr,
     [](CommandLine& line) -> bool& { return line.print_program; }},
    {"--slot", Takes::TEXT, "N", "a slot number from 1 to 19",
     "play slot N of the render program alone, as one note (also\nwith --render or --export-xm)",
     nullptr, &Values::slot},
    {"--note", Takes::TEXT, "NOTE", "a note from C-0 to B-7, such as C-4 or F#2",
     "the note --slot plays: C-4 (the default) plays the sound as\nrendered; C-3 an octave "
     "lower, F#4, ...",
     nullptr, &Values::note},
    {"--force", Takes::FLAG, nullptr, nullptr,
     "let --render, --export-xm, --dump-slots and --pack replace\nfiles of another kind", nullptr,
     nullptr, [](CommandLine& line) -> bool& { return line.force; }},
    {"--version", Takes::FLAG, nullptr, nullptr, "show the version", nullptr, nullptr,
     [](CommandLine& line) -> bool& { return line.version; }},
    {"--help", Takes::FLAG, nullptr, nullptr, "show this text", nullptr, nullptr,
     [](CommandLine& line) -> bool& { return line.help; }},
};

// The edit distance of `a` and `b`: letters put in, left out, changed or two swapped.
size_t edit_distance(const std::string& a, const std::string& b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t changed = d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, changed});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

const OptionRow* option_row(const std::string& name) {
    for (const OptionRow& row : OPTIONS)
        if (row.takes != Takes::NOTHING && row.takes != Takes::FILES && name == row.name)
            return &row;
    return nullptr;
}

int sound_index(const char* name) {
    return static_cast<int>(sound_option_find(name) - SOUND_OPTIONS);
}

// The line for an option given without the value it takes; empty for a flag.
std::string value_missing(const OptionRow& row) {
    if (row.takes == Takes::SOUND) return sound_option_missing(*sound_option_find(row.name));
    if (row.takes == Takes::FLAG) return "";
    return std::string("option ") + row.name + " needs " + row.needs;
}

struct Definition {
    CLI::App app{"Korvex", "korvex"};
    Values values;
    CLI::Option* module_option = nullptr;
    CLI::Option* files_option = nullptr;
};

void define(Definition& d, CommandLine& line) {
    CLI::App& app = d.app;
    app.set_help_flag(); // --help is ours, so that it combines with nothing and prints our text
    // CLI11 takes "/x" for an option on Windows; there as anywhere it is a path.
    app.allow_windows_style_options(false);
    app.allow_extras();
    for (const OptionRow& row : OPTIONS) {
        switch (row.takes) {
        case Takes::NOTHING:
            break;
        case Takes::FLAG:
            app.add_flag(row.name == std::string("--help") ? "-h,--help" : row.name,
                         row.flag(line));
            break;
        case Takes::TEXT:
            app.add_option(row.name,
                           row.line_text ? line.*row.line_text : d.values.*row.value_text);
            break;
        case Takes::SOUND:
            app.add_option(row.name, d.values.sound[sound_index(row.name)]);
            break;
        case Takes::MODULE:
            d.module_option = app.add_option(row.name, d.values.modules)->allow_extra_args(false);
            break;
        case Takes::FILES:
            d.files_option = app.add_option("files", d.values.files);
            break;
        }
    }
}

} // namespace

std::string command_line_unknown(const std::string& name) {
    // Compared without their dashes, so that "-render" and "---render" find --render too.
    std::string typed = name.substr(std::min(name.find_first_not_of('-'), name.size()));
    const char* nearest = nullptr;
    size_t nearest_distance = 0;
    for (const OptionRow& row : OPTIONS) {
        if (row.takes == Takes::NOTHING || row.takes == Takes::FILES) continue;
        std::string known = row.name + 2;
        size_t distance = edit_distance(typed, known);
        // Near: one mistake in three letters at most, so that "--loud" is not taken for --loop.
        if (distance * 3 > known.size() || (nearest && distance >= nearest_distance)) continue;
        nearest = row.name;
        nearest_distance = distance;
    }
    if (nearest == nullptr) return "unknown option '" + name + "' (try --help)";
    return "unknown option '" + name + "' (did you mean " + nearest + "?)";
}

CommandLine command_line_parse(int argc, const char* const* argv) {
    CommandLine line;
    Definition d;
    define(d, line);
    // An option given last without its value (or with the "--" that ends the options in its
    // place): CLI11 would say so in its own words. After "--" every argument is a file.
    for (int i = 1; i < argc && std::string(argv[i]) != "--"; i++) {
        std::string argument = argv[i];
        const OptionRow* flag = option_row(argument.substr(0, argument.find('=')));
        if (argument.find('=') != std::string::npos && flag && flag->takes == Takes::FLAG)
            return invalid(std::string("option ") + flag->name + " takes no value");
        const OptionRow* row = option_row(argv[i]);
        bool value_missing_here =
            i + 1 == argc || argv[i + 1][0] == '\0' || std::string(argv[i + 1]) == "--";
        if (row != nullptr && value_missing_here && !value_missing(*row).empty())
            return invalid(value_missing(*row));
    }
    try {
        d.app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return invalid(std::string(e.what()) + " (try --help)");
    }
    // CLI11 keeps the "--" that ended the options among what it did not take.
    for (const std::string& extra : d.app.remaining())
        if (extra.size() > 1 && extra[0] == '-' && extra != "--")
            return invalid(command_line_unknown(extra.substr(0, extra.find('='))));
    for (int i = 0; i < SOUND_OPTION_COUNT; ++i) {
        if (d.app.count(SOUND_OPTIONS[i].name) == 0) continue;
        std::string error = sound_option_read(SOUND_OPTIONS[i], d.values.sound[i], line.play);
        if (!error.empty()) return invalid(error);
    }
    if (d.app.count("--slot") > 0) {
        const std::string& t = d.values.slot;
        bool number = !t.empty() && t.size() <= 2 &&
                      std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
        line.slot.slot = number ? std::stoi(t) : -1;
        if (line.slot.slot < 1 || line.slot.slot > 19)
            return invalid(value_missing(*option_row("--slot")));
    }
    if (d.app.count("--note") > 0) {
        line.slot.note = parse_note(d.values.note);
        if (line.slot.note == 0) return invalid(value_missing(*option_row("--note")));
        if (line.slot.slot < 0) return invalid("option --note goes with --slot");
    }
    // --module and bare files, in the order the command line gives them.
    size_t next_module = 0;
    size_t next_file = 0;
    for (const CLI::Option* option : d.app.parse_order()) {
        bool is_module = option == d.module_option;
        if (!is_module && option != d.files_option) continue;
        std::vector<std::string>& list = is_module ? d.values.modules : d.values.files;
        size_t& next = is_module ? next_module : next_file;
        if (next >= list.size()) continue;
        if (list[next].empty()) return invalid("option --module needs a module file");
        line.modules.push_back(list[next++]);
    }
    if (line.info && line.modules.empty()) return invalid("option --info needs a module file");
    if (line.info && (!line.render_path.empty() || !line.dump_slots_dir.empty()))
        return invalid("option --info does not combine with --render or --dump-slots");
    if (!line.dump_slots_dir.empty() && (!line.render_path.empty() || !line.modules.empty()))
        return invalid("option --dump-slots does not combine with --render or modules");
    if (!line.export_xm_path.empty() &&
        (!line.render_path.empty() || !line.dump_slots_dir.empty() || line.info))
        return invalid("option --export-xm does not combine with --render, --dump-slots or --info");
    if (!line.pack_path.empty() &&
        (!line.render_path.empty() || !line.dump_slots_dir.empty() || line.info ||
         !line.export_xm_path.empty() || line.print_program || line.slot.slot >= 0 ||
         line.play.loop || line.play.seconds != 0))
        return invalid("option --pack combines with a module, --program and --force alone");
    if (!line.pack_path.empty() && line.modules.size() > 1)
        return invalid("option --pack takes one module");
    if (line.slot.slot >= 0 &&
        (!line.modules.empty() || !line.dump_slots_dir.empty() || line.info || line.print_program))
        return invalid("option --slot does not combine with modules, --dump-slots, --info or "
                       "--print-program");
    if (!line.export_xm_path.empty() && line.modules.size() > 1)
        return invalid("option --export-xm takes one module");
    if (!line.render_path.empty() && line.modules.size() > 1)
        return invalid("option --render takes one module");
    if (line.print_program &&
        (!line.render_path.empty() || !line.modules.empty() || !line.dump_slots_dir.empty() ||
         line.info || !line.export_xm_path.empty()))
        return invalid("option --print-program combines with --program alone");
    bool stdin_module =
        std::find(line.modules.begin(), line.modules.end(), "-") != line.modules.end();
    if (line.program_path == "-" && stdin_module)
        return invalid("standard input cannot give both the program and a module");
    if (line.play.loop && !line.render_path.empty() && line.play.seconds == 0)
        return invalid("option --loop with --render needs --seconds");
    return line;
}

std::string command_line_usage() {
    std::string text = "usage: korvex [options] [FILE.xm|.mod ...]\n";
    for (const OptionRow& row : OPTIONS) {
        const char* value_name = row.value_name;
        const char* usage = row.usage;
        if (row.takes == Takes::SOUND) {
            const SoundOption& sound = *sound_option_find(row.name);
            value_name = sound.value_name;
            usage = sound.usage;
        }
        std::string form = row.name;
        if (value_name != nullptr) form += std::string(" ") + value_name;
        text += "  " + form + std::string(form.size() < 20 ? 20 - form.size() : 1, ' ');
        for (const char* c = usage; *c != '\0'; ++c)
            text += *c == '\n' ? std::string("\n") + std::string(22, ' ') : std::string(1, *c);
        text += '\n';
    }
    return text +
           "Keys while a module plays: space pauses, left and right seek 10 s, n and p go to the\n"
           "next and previous module, + and - change the volume, 1 to 0 mute channels 1 to 10,\n"
           "shifted (! @ # $ % ^ & * ( )) they solo them, i lists the instruments, l turns\n"
           "looping on and off, h or ? shows the keys, q or Escape quits. Escape ends the\n"
           "embedded song.\n"
#ifdef _WIN32
           "Without a sound device: korvex --render OUT.wav\n";
#else
           "Without a sound card: SDL_AUDIODRIVER=dummy korvex\n";
#endif
}
