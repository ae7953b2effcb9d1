// Files, folders and the standard streams, as the program and the library need them: what a path
// names, files created beside a target and moved into place, devices written straight into.
// Paths are UTF-8 on every platform. One implementation per platform (platform/posix,
// platform/windows). Failures leave errno set, so that callers can give strerror's reason.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

enum class FileKind {
    missing, // nothing there, or it cannot be looked at (errno says which)
    regular,
    folder,
    character_device, // a terminal, /dev/null, NUL, ...
    fifo,             // a named or unnamed pipe
    block_device,
    socket,
    other,
};

// What stands at `path`, through symlinks (`follow_links` false: the link itself).
FileKind file_kind(const std::string& path, bool follow_links = true);
// What standard output is.
FileKind standard_output_kind();

// Which file a path or standard output is: two equal identities are one file.
struct FileIdentity {
    uint64_t volume = 0;
    uint64_t file = 0;
};
bool file_identity(const std::string& path, FileIdentity& identity);
bool standard_output_identity(FileIdentity& identity);
inline bool same_file(const FileIdentity& a, const FileIdentity& b) {
    return a.volume == b.volume && a.file == b.file;
}

// Follows `path` through symlinks to the name the last one points at, which need not exist yet
// (a link to a file still to be made). False with errno set when a link cannot be read or the
// chain does not end.
bool file_follow_links(std::string& path);

// Whether this user may write the file, or create files in the folder.
bool file_writable(const std::string& path);
bool folder_writable(const std::string& path);

// Makes one folder; false with errno set (EEXIST when something is already there).
bool folder_make(const std::string& path);
// Whether `c` separates the folders of a path: '/', and on Windows '\\' too.
bool path_is_separator(char c);

// Opens a file for reading, binary. The open itself never waits (a FIFO without a writer opens
// at once); reads do.
std::FILE* file_open_read(const std::string& path);
// The size of an open regular file; -1 for anything else (a folder, a pipe, a device).
int64_t file_size(std::FILE* file);

// Creates a new file beside `path`, named `path` and a unique ending, open for writing (binary),
// that only this user can open meanwhile. It gets the permissions that `path` has, or those of a
// new file. Its name goes to `temporary`. Null with errno set on failure.
std::FILE* file_create_beside(const std::string& path, std::string& temporary);
// Moves a complete file over `path` in one step, replacing what is there.
bool file_replace(const std::string& temporary, const std::string& path);
bool file_remove(const std::string& path);

// Opens a character device or FIFO for writing without creating or truncating anything. Null
// with errno set when it cannot be opened; `changed` is set (and null returned) when what was
// opened is no longer a device or FIFO.
std::FILE* file_open_stream(const std::string& path, bool& changed);

// Puts standard output (or input) into binary mode: bytes pass as they are.
void standard_output_binary();
void standard_input_binary();
// Where standard output stands when it is a regular file that a header can be written back
// into (not appended to); -1 otherwise.
int64_t standard_output_rewind_point();

// 64-bit positions in an open file.
bool file_seek(std::FILE* file, int64_t offset);
