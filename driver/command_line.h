// The command line of korvex, parsed into a plain record.
#pragma once

#include <string>

struct CommandLine {
    bool valid = true;
    std::string error;          // one line, when not valid
    std::string dump_slots_dir; // --dump-slots DIR; empty when not asked for
};

CommandLine command_line_parse(int argc, const char* const* argv);
