// Parsing of korvex's options.
#include "driver/command_line.h"

#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

CommandLine invalid(std::string error) {
    CommandLine line;
    line.valid = false;
    line.error = std::move(error);
    return line;
}

// A song time in seconds: a positive number, at most a day.
bool parse_seconds(const char* text, double& seconds) {
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value <= 0.0 || value > 86400.0)
        return false;
    seconds = value;
    return true;
}

} // namespace

CommandLine command_line_parse(int argc, const char* const* argv) {
    CommandLine line;
    for (int i = 1; i < argc; i++) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            line.help = true;
            continue;
        }
        std::string* value = nullptr;
        const char* what = nullptr;
        if (arg == "--dump-slots") {
            value = &line.dump_slots_dir;
            what = "a folder";
        } else if (arg == "--render") {
            value = &line.render_path;
            what = "an output file";
        } else if (arg == "--module") {
            value = &line.module_path;
            what = "a module file";
        } else if (arg == "--seconds") {
            if (i + 1 >= argc || !parse_seconds(argv[i + 1], line.seconds))
                return invalid("option --seconds needs a number of seconds from above 0 to 86400");
            i++;
            continue;
        } else {
            return invalid("unknown option '" + std::string(arg) + "' (try --help)");
        }
        if (i + 1 >= argc || argv[i + 1][0] == '\0')
            return invalid("option " + std::string(arg) + " needs " + what);
        *value = argv[++i];
    }
    if (!line.dump_slots_dir.empty() && (!line.render_path.empty() || !line.module_path.empty()))
        return invalid("option --dump-slots does not combine with --render or --module");
    return line;
}

const char* command_line_usage() {
    return "usage: korvex [options]\n"
           "  (no options)        render the instruments and play the embedded song\n"
           "  --render OUT.wav    render the performance offline to a 16-bit stereo WAV\n"
           "  --module FILE.xm    play an XM module from disk instead (combines with --render)\n"
           "  --seconds N         stop after N seconds of song time (default 120)\n"
           "  --dump-slots DIR    write every rendered instrument sound as DIR/slotNN.wav\n"
           "  --help              show this text\n"
           "Escape ends live playback. Without a sound card: SDL_AUDIODRIVER=dummy korvex\n";
}
