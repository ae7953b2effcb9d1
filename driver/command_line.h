// The command line of korvex, parsed into a plain record.
#pragma once

#include <string>

constexpr double DEFAULT_SECONDS = 120.0;

struct CommandLine {
    bool valid = true;
    std::string error;                // one line, when not valid
    bool help = false;                // --help
    std::string dump_slots_dir;       // --dump-slots DIR; empty when not asked for
    std::string render_path;          // --render OUT.wav; empty for live play
    std::string module_path;          // --module FILE.xm; empty for the embedded song
    double seconds = DEFAULT_SECONDS; // --seconds N: the song-time limit
};

CommandLine command_line_parse(int argc, const char* const* argv);

// The usage text of --help.
const char* command_line_usage();
