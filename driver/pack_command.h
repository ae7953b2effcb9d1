// --pack OUT: a standalone program that plays a song as the canonical program plays its own,
// made by putting the song, compressed, behind a prebuilt player of OUT's kind.
#pragma once

#include <string>
#include <vector>

#include "korvex/korvex.h"

// The kinds of program --pack makes, by OUT's name.
enum class PackKind {
    linux_program,   // no extension: a Linux x86-64 executable
    windows_program, // .exe
    web_page,        // .html or .htm: one page that plays offline
    unknown,
};

PackKind pack_kind_of(const std::string& out);

struct PackRequest {
    std::string out;
    std::string module_path;  // empty: Korvex's own song
    std::string program_path; // empty: the song's own program (the built-in one for Korvex's song)
    bool force = false;
};

// Writes the packed program and prints its sizes on standard output; the exit code (2, after
// one line on standard error, when it cannot).
int pack_command_run(const PackRequest& request, const korvex_program* program);
