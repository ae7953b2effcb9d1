// A C++ source file that defines the embedded render program (embedded_render_program.h) from a
// program value.
#pragma once

#include <string>
#include <string_view>

#include "synth/program_data.h"

// `origin` names the file the program was read from, for the generated file's first line.
std::string program_source(const ProgramData& data, std::string_view origin);
