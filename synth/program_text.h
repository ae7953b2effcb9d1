// The text form of render programs (.kvp): read into a program value, and written back. The
// format is described in docs/render_programs.md.
#pragma once

#include "synth/program_data.h"

#include <string>
#include <string_view>
#include <vector>

// The most error lines one reading reports; one more line then says that more follow.
constexpr int PROGRAM_TEXT_ERRORS_MAX = 20;

// Reads a program's text into `data` (streams assembled and padded, instrument map, slot
// names). On a mistake, returns false and appends one line per mistake to `errors`, each
// "FILE:LINE:COLUMN: message" with `file` as FILE, in the order of the text; `data` is then
// left as it was.
bool program_text_parse(std::string_view text, std::string_view file, ProgramData& data,
                        std::vector<std::string>& errors);

// The same, for a program to render: a program past its budget (program_budget.h) is refused
// too, with one line at the action that goes past it, before anything renders.
bool program_text_parse_to_render(std::string_view text, std::string_view file, ProgramData& data,
                                  std::vector<std::string>& errors);

// Writes the program as text that reads back to the same value: slot names, instrument lines,
// then the actions, each parameter left out when it holds its neutral value; a program with
// none of them as a comment line that says so (a text is never empty). False, with the
// reason, for a program the text form cannot say (see program_actions) or a slot name that is
// not allowed (text_name_allowed) or given to two slots.
bool program_text_print(const ProgramData& data, std::string& text, std::string& reason);
