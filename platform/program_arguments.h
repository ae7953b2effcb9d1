// The program's command line as UTF-8 strings, whatever the platform hands main.
#pragma once

#include <string>
#include <vector>

struct ProgramArguments {
    std::vector<std::string> texts;
    std::vector<const char*> pointers; // into `texts`, for argc/argv-style parsers
    int count() const { return static_cast<int>(pointers.size()); }
};

// POSIX: argv as it is. Windows: the wide command line, converted, so that any file name can be
// given.
ProgramArguments program_arguments(int argc, char** argv);
