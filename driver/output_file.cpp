// Output files: written whole beside the target and moved into place, or straight into a
// device, FIFO or standard output.
#include "driver/output_file.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#include "platform/console.h"
#include "platform/ending_signals.h"
#include "platform/files.h"

namespace {

// A regular file or a new one: a new file beside it, given the permissions (and owner) the
// finished file is to have: those of the file it replaces, or those of any new file.
bool create_temporary(OutputFile& out, const Output& output, std::string& error) {
    // A file this user may not write is not replaced, though its folder would allow it.
    if (file_kind(output.path, false) == FileKind::regular && !file_writable(output.path)) {
        error = output_failure(out.name, "write");
        return false;
    }
    out.path = output.path;
    out.naming = output.naming;
    // Held while the file is made and handed over: no moment exists in which a named file is
    // there and a signal would leave it behind.
    ending_signals_hold();
    out.file = file_create_beside(out.path, out.temporary);
    if (out.file && !out.temporary.empty()) ending_signals_remove_file(out.temporary);
    ending_signals_release();
    if (!out.file) {
        error = output_failure(out.name, "create");
        return false;
    }
    out.owns_file = true;
    out.start = 0;
    return true;
}

// A character device or FIFO, opened through its links (where its name was given) and never
// truncated or replaced.
bool open_stream(OutputFile& out, const Output& output, std::string& error) {
    bool changed = false;
    out.file = file_open_stream(output.path, output.naming == OutputNaming::given, changed);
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

// The last step of a file: what stands at the target must still be a regular file, or nothing
// (or, at a name Korvex makes, a link, which is replaced itself).
bool rename_into_place(OutputFile& out, std::string& error) {
    FileKind there = file_kind(out.path, false);
    bool own_link = there == FileKind::link && out.naming == OutputNaming::own;
    if (there != FileKind::missing && there != FileKind::regular && !own_link) {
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
    case OutputFormat::packed:
        return {"a program Korvex packed", ""};
    }
    return {"", ""};
}

// Why a path cannot take an output at all; null when it can.
const char* kind_refused(FileKind kind) {
    switch (kind) {
    case FileKind::folder:
        return "it is a folder";
    // A WAV written over a disk would destroy it; a socket takes no file.
    case FileKind::block_device:
        return "it is a block device";
    case FileKind::socket:
        return "it is a socket";
    case FileKind::other:
        return "it is not a file, a character device or a FIFO";
    default:
        return nullptr;
    }
}

// Follows the links of a name the user gave, to `path`, refusing one that another user could
// have planted in a shared folder (a world-writable sticky one such as /tmp).
bool follow_given_links(const std::string& name, std::string& path, std::string& error) {
    if (file_follow_links(path)) return true;
    if (errno == EACCES && !file_link_followable(path)) {
        error = "cannot write " + name + ": the link " + path +
                " is in a shared folder and belongs to another user: not followed";
    } else {
        error = output_failure(name, "write");
    }
    return false;
}

// A name Korvex makes itself: whatever stands there is looked at, never followed.
bool find_own(const std::string& path, Output& output, std::string& error) {
    FileKind kind = file_kind(path, false);
    if (const char* reason = kind_refused(kind)) {
        error = "cannot write " + path + ": " + reason;
        return false;
    }
    if (kind == FileKind::missing && errno != ENOENT) {
        error = output_failure(path, "write");
        return false;
    }
    if (kind == FileKind::character_device || kind == FileKind::fifo)
        output.kind = OutputKind::stream;
    return true;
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

bool output_find(const std::string& path, Output& output, std::string& error,
                 OutputNaming naming) {
    output = Output{};
    output.naming = naming;
    if (path == "-") {
        output.kind = OutputKind::standard_output;
        output.name = "standard output";
        if (!console_output_is_terminal()) return true;
        error = "cannot write standard output: it is a terminal (send it to a file or a pipe)";
        return false;
    }
    output.name = path;
    output.path = path;
    if (naming == OutputNaming::own) return find_own(path, output, error);
    FileKind kind = file_kind(path);
    if (const char* reason = kind_refused(kind)) {
        error = "cannot write " + path + ": " + reason;
        return false;
    }
    switch (kind) {
    case FileKind::missing:
        // A new file, perhaps at the end of a link that points at nothing yet.
        if (errno == ENOENT) return follow_given_links(path, output.path, error);
        error = output_failure(path, "write");
        return false;
    case FileKind::character_device:
    case FileKind::fifo: {
        // Opened through its links by the system; they are only checked here (the last one
        // may name what is no path, as /proc's links to pipes do).
        output.kind = OutputKind::stream;
        std::string end = path;
        return follow_given_links(path, end, error);
    }
    default:
        break;
    }
    FileIdentity named, found;
    if (!file_identity(path, named)) {
        error = output_failure(path, "write");
        return false;
    }
    if (!follow_given_links(path, output.path, error)) return false;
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
        return create_temporary(out, output, error);
    case OutputKind::stream:
        return open_stream(out, output, error);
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
    if (out.path.empty()) {
        if (out.owns_file && std::fclose(out.file) != 0 && written) {
            error = output_failure(out.name, "write");
            written = false;
        }
        out.file = nullptr;
        return written;
    }
    // Named (where it has no name yet), closed and moved into place with the ending signals
    // held: a signal meanwhile waits, and then finds the file complete or gone.
    ending_signals_hold();
    if (written && !file_name_beside(out.file, out.path, out.temporary)) {
        error = output_failure(out.name, "create");
        written = false;
    }
    if (std::fclose(out.file) != 0 && written) {
        error = output_failure(out.name, "write");
        written = false;
    }
    out.file = nullptr;
    if (written) written = rename_into_place(out, error);
    if (!written && !out.temporary.empty()) file_remove(out.temporary);
    out.temporary.clear();
    ending_signals_forget_file();
    ending_signals_release();
    return written;
}

void output_file_abandon(OutputFile& out) {
    if (out.file && out.owns_file) std::fclose(out.file);
    if (out.file && !out.owns_file) std::fflush(out.file);
    out.file = nullptr;
    if (!out.temporary.empty()) file_remove(out.temporary);
    out.temporary.clear();
    if (!out.path.empty()) ending_signals_forget_file();
}

bool output_file_write_whole(const std::string& path, const void* data, size_t size,
                             std::string& error, OutputNaming naming) {
    Output output;
    OutputFile out;
    return output_find(path, output, error, naming) && output_file_open(out, output, error) &&
           output_file_write(out, data, size, error) && output_file_close(out, error);
}

bool output_replaceable(const std::string& path, OutputFormat format, std::string& error,
                        OutputNaming naming) {
    if (path == "-") return true;
    FileKind kind = file_kind(path, naming == OutputNaming::given);
    if (kind == FileKind::link) {
        error = path + " is a link, and Korvex follows no link at a name it makes: not replaced "
                       "(--force replaces the link itself)";
        return false;
    }
    if (kind != FileKind::regular) return true;
    std::FILE* file = file_open_read(path);
    if (file == nullptr) return true; // the writer says why it cannot write there
    char head[32];
    size_t got = std::fread(head, 1, sizeof head, file);
    // A packed program is known by the mark at its end; a packed page by the comment that
    // holds the same mark after its </html>.
    bool packed = false;
    int64_t size = file_size(file);
    constexpr int TAIL = 16;
    if (format == OutputFormat::packed && size >= 4) {
        int64_t from = size < TAIL ? 0 : size - TAIL;
        char tail[TAIL];
        size_t read = file_seek(file, from) ? std::fread(tail, 1, size - from, file) : 0;
        std::string_view end(tail, read);
        packed = end.size() == static_cast<size_t>(size - from) &&
                 (end.ends_with("KVX1") || end.ends_with("<!--KVX1-->\n"));
    }
    std::fclose(file);
    FormatMark mark = format_mark(format);
    if (got == 0 || packed || (format != OutputFormat::packed && starts_as(head, got, mark)))
        return true;
    error = path + " exists and is not " + mark.name + ": not replaced (--force replaces it)";
    return false;
}
