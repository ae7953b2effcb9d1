// The command line of korvex, parsed into a plain record.
#pragma once

#include <string>
#include <vector>

#include "driver/module_source.h"
#include "face/sound_options.h"

struct CommandLine {
    bool valid = true;
    std::string error;                // one line, when not valid
    bool help = false;                // --help
    bool version = false;             // --version
    std::string dump_slots_dir;       // --dump-slots DIR; empty when not asked for
    std::string render_path;          // --render OUT.wav; empty for live play
    std::string export_xm_path;       // --export-xm OUT.xm
    std::string pack_path;            // --pack OUT: a standalone program of the song
    bool info = false;                // --info: describe the modules given
    std::string program_path;         // --program FILE.kvp; empty for the built-in program
    bool print_program = false;       // --print-program
    bool force = false;               // --force: replace an output file of another kind
    std::vector<std::string> modules; // --module FILE and bare FILE arguments, in order
    PlayChoice play;                  // --seconds N (the song-time limit), --loop
    SlotNote slot;                    // --slot N and --note NOTE: a slot heard alone
};

CommandLine command_line_parse(int argc, const char* const* argv);

// The line for an unknown option `name` ("--rendr"), with the nearest known option when one is
// near: "unknown option '--rendr' (did you mean --render?)".
std::string command_line_unknown(const std::string& name);

// The usage text of --help.
std::string command_line_usage();
