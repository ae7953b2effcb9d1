// Where the render program comes from: Korvex's own, or a program's text from a file or
// standard input.
#pragma once

#include <string>

#include "korvex/korvex.h"

// Reads the program at `path` ("-": standard input; empty: Korvex's own program). Null on
// failure, with `error` holding what to print, safe for a terminal as it is: one line
// ("korvex: PATH: reason"), or one line per mistake of the text ("PATH:LINE:COLUMN: message").
korvex_program* program_source_load(const std::string& path, std::string& error);
