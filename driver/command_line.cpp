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

const char* const RATE_ERROR = "option --rate needs a rate from 8000 to 192000 Hz";
const char* const INTERPOLATION_ERROR = "option --interpolation needs none, linear or cubic";
const char* const GAIN_ERROR = "option --gain needs a number of dB from -60 to 24";
const char* const STEREO_ERROR = "option --stereo needs a percentage from 0 to 100";

bool all_digits(const std::string& text) {
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number from `low` to `high`, written as decimal digits.
bool parse_whole(const std::string& text, int low, int high, int& value) {
    if (!all_digits(text)) return false;
    int number = std::stoi(text);
    if (number < low || number > high) return false;
    value = number;
    return true;
}

// A gain in dB: an optional sign, then decimal digits with at most one point; -60 to 24.
bool parse_gain(const std::string& text, double& gain_db) {
    size_t start = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    bool digit = false;
    bool point = false;
    for (size_t i = start; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    if (!digit || text.size() > 24) return false;
    double value = std::strtod(text.c_str(), nullptr);
    if (!(value >= KORVEX_MIN_GAIN_DB && value <= KORVEX_MAX_GAIN_DB)) return false;
    gain_db = value;
    return true;
}

// Channels as trackers number them, 1 to 32: "2", "1,3", "1-4,7"; bit c of `channels` for
// channel c + 1.
bool parse_channels(const std::string& text, uint32_t& channels) {
    uint32_t found = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        size_t dash = item.find('-');
        int first = 0;
        int last = 0;
        if (!parse_whole(item.substr(0, dash), 1, KORVEX_MAX_CHANNELS, first)) return false;
        last = first;
        if (dash != std::string::npos &&
            (!parse_whole(item.substr(dash + 1), first, KORVEX_MAX_CHANNELS, last)))
            return false;
        for (int c = first; c <= last; ++c)
            found |= uint32_t{1} << (c - 1);
        start = end + 1;
    }
    channels = found;
    return true;
}

std::string channels_error(const std::string& option) {
    return "option " + option + " needs channel numbers from 1 to 32, such as 2 or 1,3-5";
}

struct Definition {
    CLI::App app{"Korvex: renders its instruments and plays its song, or plays XM and MOD modules", "korvex"};
    std::string seconds_text;
    std::string slot_text;
    std::string note_text;
    std::string rate_text;
    std::string interpolation_text;
    std::string gain_text;
    std::string stereo_text;
    std::string mute_text;
    std::string solo_text;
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
    app.add_option("--rate", d.rate_text, "output rate in Hz, 8000 to 192000 (default 44100)")
        ->type_name("HZ");
    app.add_option("--interpolation", d.interpolation_text,
                   "none, linear (the default) or cubic (4-point)")
        ->type_name("KIND");
    app.add_option("--gain", d.gain_text, "volume in dB, -60 to 24 (default 0)")->type_name("DB");
    app.add_option("--stereo", d.stereo_text, "stereo separation in percent (default 100)")
        ->type_name("PERCENT");
    app.add_option("--mute", d.mute_text, "start with these channels muted (1,3-5)")
        ->type_name("LIST");
    app.add_option("--solo", d.solo_text, "start with only these channels heard")
        ->type_name("LIST");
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
    if (option == "--rate") return "a rate from 8000 to 192000 Hz";
    if (option == "--interpolation") return "none, linear or cubic";
    if (option == "--gain") return "a number of dB from -60 to 24";
    if (option == "--stereo") return "a percentage from 0 to 100";
    if (option == "--mute" || option == "--solo") return "channel numbers from 1 to 32";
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
             arg == "--note" || arg == "--rate" || arg == "--interpolation" || arg == "--gain" ||
             arg == "--stereo" || arg == "--mute" || arg == "--solo") &&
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
    if (d.app.count("--rate") > 0 &&
        !parse_whole(d.rate_text, KORVEX_MIN_SAMPLE_RATE, KORVEX_MAX_SAMPLE_RATE, line.play.rate))
        return invalid(RATE_ERROR);
    if (d.app.count("--interpolation") > 0) {
        const std::string& t = d.interpolation_text;
        if (t == "none")
            line.play.interpolation = KORVEX_INTERPOLATION_NONE;
        else if (t == "linear")
            line.play.interpolation = KORVEX_INTERPOLATION_LINEAR;
        else if (t == "cubic")
            line.play.interpolation = KORVEX_INTERPOLATION_CUBIC;
        else
            return invalid(INTERPOLATION_ERROR);
    }
    if (d.app.count("--gain") > 0 && !parse_gain(d.gain_text, line.play.gain_db))
        return invalid(GAIN_ERROR);
    if (d.app.count("--stereo") > 0 && !parse_whole(d.stereo_text, 0, 100, line.play.stereo))
        return invalid(STEREO_ERROR);
    if (d.app.count("--mute") > 0 && !parse_channels(d.mute_text, line.play.muted))
        return invalid(channels_error("--mute"));
    if (d.app.count("--solo") > 0 && !parse_channels(d.solo_text, line.play.soloed))
        return invalid(channels_error("--solo"));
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
           "  --rate HZ           output rate, 8000 to 192000 (default 44100)\n"
           "  --interpolation K   none, linear (the default) or cubic (4-point)\n"
           "  --gain DB           volume in dB, -60 to 24 (default 0; --gain=-6 or --gain -6)\n"
           "  --stereo PERCENT    stereo separation, 0 (mono) to 100 (the default)\n"
           "  --mute LIST         start with these channels muted: 2, 1,3 or 1-4,7\n"
           "  --solo LIST         start with only these channels heard\n"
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
