// Output files: written whole to a temporary name and renamed into place, or straight into a
// device, FIFO or standard output.
#include "driver/output_file.h"

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace {

// A regular file or a new one: a private temporary beside it, given the permissions the
// finished file is to have (those of the file it replaces, or those of any new file).
bool create_temporary(OutputFile& out, const std::string& path, std::string& error) {
    // A file this user may not write is not replaced, though its folder would allow it.
    if (file_kind(path) != FileKind::missing && !file_writable(path)) {
        error = output_failure(out.name, "write");
        return false;
    }
    out.path = path;
    out.file = file_create_beside(path, out.temporary);
    if (!out.file) {
        error = output_failure(out.name, "create");
        return false;
    }
    out.owns_file = true;
    out.start = 0;
    return true;
}

// A character device or FIFO, opened through its links and never truncated or replaced.
bool open_stream(OutputFile& out, const std::string& path, std::string& error) {
    bool changed = false;
    out.file = file_open_stream(path, changed);
    if (!out.file) {
        error = changed ? "cannot write " + out.name + ": it changed while it was opened"
                        : output_failure(out.name, "open");
        return false;
    }
    out.owns_file = true;
    return true;
}

// Standard output as the caller set it up. Redirected into a regular file (not appended to),
// the header can still be finished at the end.
bool use_standard_output(OutputFile& out, std::string& error) {
    if (std::fflush(stdout) != 0 || standard_output_kind() == FileKind::missing) {
        error = output_failure(out.name, "write");
        return false;
    }
    standard_output_binary();
    out.file = stdout;
    out.owns_file = false;
    out.start = standard_output_rewind_point();
    return true;
}

// The last step of a file: what stands at the target must still be a regular file, or nothing.
bool rename_into_place(OutputFile& out, std::string& error) {
    FileKind there = file_kind(out.path, false);
    if (there != FileKind::missing && there != FileKind::regular) {
        error = "cannot write " + out.name + ": it is no longer a regular file";
        return false;
    }
    if (!file_replace(out.temporary, out.path)) {
        error = output_failure(out.name, "rename into");
        return false;
    }
    return true;
}

// The first bytes each format starts with, and where.
struct FormatMark {
    const char* name; // "a WAV file"
    const char* first;
    size_t at_second = 0;
    const char* second = nullptr;
};

FormatMark format_mark(OutputFormat format) {
    switch (format) {
    case OutputFormat::wav:
        return {"a WAV file", "RIFF", 8, "WAVE"};
    case OutputFormat::xm:
        return {"an XM module", "Extended Module: "};
    case OutputFormat::xi:
        return {"an instrument file", "Extended Instrument: "};
    }
    return {"", ""};
}

bool starts_as(const char* head, size_t got, const FormatMark& mark) {
    size_t first = std::strlen(mark.first);
    if (got < first || std::memcmp(head, mark.first, first) != 0) return false;
    if (mark.second == nullptr) return true;
    size_t second = std::strlen(mark.second);
    return got >= mark.at_second + second &&
           std::memcmp(head + mark.at_second, mark.second, second) == 0;
}

} // namespace

std::string output_failure(const std::string& name, const char* what) {
    return "cannot " + std::string(what) + " " + name + ": " + std::strerror(errno);
}

bool output_find(const std::string& path, Output& output, std::string& error) {
    output = Output{};
    if (path == "-") {
        output.kind = OutputKind::standard_output;
        output.name = "standard output";
        return true;
    }
    output.name = path;
    output.path = path;
    switch (file_kind(path)) {
    case FileKind::missing:
        // A new file, perhaps at the end of a link that points at nothing yet.
        if (errno == ENOENT && file_follow_links(output.path)) return true;
        error = output_failure(path, "write");
        return false;
    case FileKind::folder:
        error = "cannot write " + path + ": it is a folder";
        return false;
    case FileKind::character_device:
    case FileKind::fifo:
        output.kind = OutputKind::stream;
        return true;
    // A WAV written over a disk would destroy it; a socket takes no file.
    case FileKind::block_device:
        error = "cannot write " + path + ": it is a block device";
        return false;
    case FileKind::socket:
        error = "cannot write " + path + ": it is a socket";
        return false;
    case FileKind::other:
        error = "cannot write " + path + ": it is not a file, a character device or a FIFO";
        return false;
    case FileKind::regular:
        break;
    }
    FileIdentity named, found;
    if (!file_identity(path, named) || !file_follow_links(output.path)) {
        error = output_failure(path, "write");
        return false;
    }
    // The name found must be the file the path opens (links under /proc name other things).
    if (!file_identity(output.path, found) || !same_file(found, named)) {
        error = "cannot write " + path + ": its links lead nowhere it can be replaced";
        return false;
    }
    return true;
}

bool output_file_open(OutputFile& out, const Output& output, std::string& error) {
    out = OutputFile{};
    out.name = output.name;
    switch (output.kind) {
    case OutputKind::file:
        return create_temporary(out, output.path, error);
    case OutputKind::stream:
        return open_stream(out, output.path, error);
    case OutputKind::standard_output:
        return use_standard_output(out, error);
    }
    return false;
}

bool output_file_write(OutputFile& out, const void* data, size_t size, std::string& error) {
    if (std::fwrite(data, 1, size, out.file) == size) return true;
    error = output_failure(out.name, "write");
    output_file_abandon(out);
    return false;
}

bool output_file_close(OutputFile& out, std::string& error) {
    bool written = std::fflush(out.file) == 0;
    if (!written) error = output_failure(out.name, "write");
    if (out.owns_file && std::fclose(out.file) != 0 && written) {
        error = output_failure(out.name, "write");
        written = false;
    }
    out.file = nullptr;
    if (!out.temporary.empty()) {
        if (written) written = rename_into_place(out, error);
        if (!written) file_remove(out.temporary);
        out.temporary.clear();
    }
    return written;
}

void output_file_abandon(OutputFile& out) {
    if (out.file && out.owns_file) std::fclose(out.file);
    if (out.file && !out.owns_file) std::fflush(out.file);
    out.file = nullptr;
    if (!out.temporary.empty()) file_remove(out.temporary);
    out.temporary.clear();
}

bool output_file_write_whole(const std::string& path, const void* data, size_t size,
                             std::string& error) {
    Output output;
    OutputFile out;
    return output_find(path, output, error) && output_file_open(out, output, error) &&
           output_file_write(out, data, size, error) && output_file_close(out, error);
}

bool output_replaceable(const std::string& path, OutputFormat format, std::string& error) {
    if (path == "-" || file_kind(path) != FileKind::regular) return true;
    std::FILE* file = file_open_read(path);
    if (file == nullptr) return true; // the writer says why it cannot write there
    char head[32];
    size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    FormatMark mark = format_mark(format);
    if (got == 0 || starts_as(head, got, mark)) return true;
    error = path + " exists and is not " + mark.name + ": not replaced (--force replaces it)";
    return false;
}
