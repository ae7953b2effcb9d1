// Output files of the program (a rendered WAV, an exported module, the slots' files). A regular
// file is written beside the target, with no name where the system allows it (else a temporary
// one that every ending signal removes), and moved into place only when complete, so no
// half-written file is ever left behind; a device, FIFO or pipe (and "-", standard output) is
// written straight into, never replaced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// What an output path names, and so how it is written.
enum class OutputKind {
    file,            // a new path or a regular file: temporary beside it, renamed into place
    stream,          // a character device or FIFO: opened and written straight into
    standard_output, // "-": the program's standard output, written straight into
};

// Who chose an output's name, and so whether a link standing there is followed.
enum class OutputNaming {
    given, // the user's: links are followed where the system's protection of shared folders
           // would follow them (see file_link_followable)
    own,   // made by Korvex (the slots' files): a link there is never followed
};

// An output path resolved: symlinks followed to what they point at, where they may be.
struct Output {
    OutputKind kind = OutputKind::file;
    OutputNaming naming = OutputNaming::given;
    std::string name; // the path as given ("standard output" for "-"), for messages
    std::string path; // the path written: for a file with a given name, the last link's target
};

// An output being written.
struct OutputFile {
    std::string name;      // the output as given, for messages
    std::string path;      // where the complete file goes (a file only)
    OutputNaming naming = OutputNaming::given;
    std::string temporary; // its name meanwhile; empty when it has none or is written straight in
    std::FILE* file = nullptr;
    bool owns_file = false; // false for standard output, which stays open
    int64_t start = -1;     // where the output's first byte lies, when it can be gone back to
};

// Finds what `path` names, following symlinks as `naming` says. Fails with a one-line reason
// for a folder, a block device, a socket, a chain of links that does not end or a link that is
// not to be followed, and for "-" on a terminal (binary output is not for a screen).
bool output_find(const std::string& path, Output& output, std::string& error,
                 OutputNaming naming = OutputNaming::given);

// Each returns false with a one-line reason in `error` on failure; after a failure of write or
// close no temporary is left behind. Open fails at once for a path that cannot take the file
// (a folder, a missing folder, no write permission). Opening a FIFO waits for its reader.
bool output_file_open(OutputFile& out, const Output& output, std::string& error);
bool output_file_write(OutputFile& out, const void* data, size_t size, std::string& error);
// Flushes and closes the output; a file is then renamed into place.
bool output_file_close(OutputFile& out, std::string& error);
// Gives up an open output: closes it and removes the temporary.
void output_file_abandon(OutputFile& out);

// Writes `size` bytes as the whole of the output `path`.
bool output_file_write_whole(const std::string& path, const void* data, size_t size,
                             std::string& error, OutputNaming naming = OutputNaming::given);

// The kinds of file the program writes, each known by how it starts.
enum class OutputFormat {
    wav, // "RIFF" ... "WAVE"
    xm,  // "Extended Module: "
    xi,  // "Extended Instrument: "
    packed, // a program --pack made: "KVX1" at its end
};

// Whether writing a file of `format` to `path` may replace what is there: nothing, an empty
// file, a file of that format, or what is not a regular file (a device, a FIFO: written
// through). Anything else, a module given in the wrong place say, or a link at a name Korvex
// makes (which --force replaces itself, never what it points at), is refused with a one-line
// `error` that names --force.
bool output_replaceable(const std::string& path, OutputFormat format, std::string& error,
                        OutputNaming naming = OutputNaming::given);

// "cannot WHAT NAME: " and the system's reason for the last failure.
std::string output_failure(const std::string& name, const char* what);
