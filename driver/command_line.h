// The command line of korvex, parsed into a plain record.
#pragma once

#include <string>
#include <vector>

// The canonical song's song-time limit; a module plays to its end unless --seconds is given.
constexpr double DEFAULT_SECONDS = 120.0;
// The longest --seconds: a day of song time.
constexpr double MAX_SECONDS = 86400.0;

struct CommandLine {
    bool valid = true;
    std::string error;                // one line, when not valid
    bool help = false;                // --help
    bool version = false;             // --version
    bool loop = false;                // --loop: play on past the song's end
    std::string dump_slots_dir;       // --dump-slots DIR; empty when not asked for
    std::string render_path;          // --render OUT.wav; empty for live play
    std::string info_path;            // --info FILE
    std::vector<std::string> modules; // --module FILE and bare FILE arguments, in order
    double seconds = DEFAULT_SECONDS; // --seconds N: the song-time limit
    bool seconds_given = false;
};

CommandLine command_line_parse(int argc, const char* const* argv);

// The usage text of --help.
std::string command_line_usage();
