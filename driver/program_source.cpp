// Where the render program comes from: Korvex's own, or a program's text.
#include "driver/program_source.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "driver/printable.h"
#include "platform/files.h"

namespace {

// The most a program's text may hold: far beyond any program people write.
constexpr size_t PROGRAM_TEXT_MAX = 16 << 20;

bool read_all(std::FILE* in, std::string& text, std::string& error) {
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        if (text.size() + got > PROGRAM_TEXT_MAX) {
            error = "larger than 16 MB: not a program's text";
            return false;
        }
        text.append(chunk, got);
    }
    if (std::ferror(in)) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

korvex_program* program_source_load(const std::string& path, std::string& error) {
    if (path.empty()) {
        korvex_program* own = korvex_program_load_builtin();
        if (own == nullptr) error = "korvex: out of memory";
        return own;
    }
    std::string text;
    std::string reason;
    bool read = false;
    if (path == "-") {
        read = read_all(stdin, text, reason);
    } else if (file_kind(path.c_str()) != FileKind::regular) {
        reason = file_kind(path.c_str()) == FileKind::missing ? std::strerror(errno)
                                                               : "not a regular file";
    } else if (std::FILE* in = file_open_read(path.c_str())) {
        read = read_all(in, text, reason);
        std::fclose(in);
    } else {
        reason = std::strerror(errno);
    }
    const std::string name = path == "-" ? "<stdin>" : path;
    if (!read) {
        error = "korvex: " + printable(name + ": " + reason);
        return nullptr;
    }
    std::vector<char> lines(64 * 1024);
    korvex_program* program = korvex_program_load_text(text.data(), text.size(), name.c_str(),
                                                       lines.data(), lines.size());
    // The reader's lines show every byte of the text and of its name escaped already.
    if (program == nullptr) error = lines.data();
    return program;
}
