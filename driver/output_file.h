// Output files of the program (a rendered WAV, an exported module, the slots' files). A regular
// file goes to a temporary name in the target's folder and is renamed into place only when
// complete, so no half-written file is ever left behind; a device, FIFO or pipe (and "-",
// standard output) is written straight into, never replaced.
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

// An output path resolved: symlinks followed to what they point at.
struct Output {
    OutputKind kind = OutputKind::file;
    std::string name; // the path as given ("standard output" for "-"), for messages
    std::string path; // the path written: for a file, the last link's target
};

// An output being written.
struct OutputFile {
    std::string name;      // the output as given, for messages
    std::string path;      // where the complete file goes (a file only)
    std::string temporary; // where it is written meanwhile; empty when written straight in
    std::FILE* file = nullptr;
    bool owns_file = false; // false for standard output, which stays open
    int64_t start = -1;     // where the output's first byte lies, when it can be gone back to
};

// Finds what `path` names, following symlinks. Fails with a one-line reason for a folder, a
// block device, a socket, or a chain of links that does not end.
bool output_find(const std::string& path, Output& output, std::string& error);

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
                             std::string& error);

// The kinds of file the program writes, each known by how it starts.
enum class OutputFormat {
    wav, // "RIFF" ... "WAVE"
    xm,  // "Extended Module: "
    xi,  // "Extended Instrument: "
};

// Whether writing a file of `format` to `path` may replace what is there: nothing, an empty
// file, a file of that format, or what is not a regular file (a device, a FIFO: written
// through). Anything else, a module given in the wrong place say, is refused with a one-line
// `error` that names --force.
bool output_replaceable(const std::string& path, OutputFormat format, std::string& error);

// "cannot WHAT NAME: " and the system's reason for the last failure.
std::string output_failure(const std::string& name, const char* what);
