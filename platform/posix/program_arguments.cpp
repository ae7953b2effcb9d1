// The command line on POSIX: argv's bytes, which are the file names as the system knows them.
#include "platform/program_arguments.h"

ProgramArguments program_arguments(int argc, char** argv) {
    ProgramArguments arguments;
    arguments.texts.assign(argv, argv + argc);
    for (const std::string& text : arguments.texts)
        arguments.pointers.push_back(text.c_str());
    return arguments;
}
