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
    link,             // a symbolic link itself (only where links are not followed)
    other,
};

// What stands at `path`, through symlinks (`follow_links` false: the link itself).
FileKind file_kind(const std::string& path, bool follow_links = true);
// What standard output and standard input are.
FileKind standard_output_kind();
FileKind standard_input_kind();

// Which file a path or standard output is: two equal identities are one file.
struct FileIdentity {
    uint64_t volume = 0;
    uint64_t file = 0;
};
bool file_identity(const std::string& path, FileIdentity& identity);
bool standard_output_identity(FileIdentity& identity);
bool standard_input_identity(FileIdentity& identity);
inline bool same_file(const FileIdentity& a, const FileIdentity& b) {
    return a.volume == b.volume && a.file == b.file;
}

// Follows `path` through symlinks to the name the last one points at, which need not exist yet
// (a link to a file still to be made). False with errno set when a link cannot be read or the
// chain does not end; false with EACCES, and `path` naming the link, at a link that
// file_link_followable refuses.
bool file_follow_links(std::string& path);
// Whether this user may follow the link `path` where others could have planted it: as the
// system's protection of shared folders has it, a link in a sticky folder that everyone may
// write is followed only when it belongs to this user or to the folder's owner. Korvex keeps
// the rule whether or not the system does.
bool file_link_followable(const std::string& path);

// Whether this user may write the file, or create files in the folder.
bool file_writable(const std::string& path);
bool folder_writable(const std::string& path);

// Makes one folder; false with errno set (EEXIST when something is already there).
bool folder_make(const std::string& path);
// Removes an empty folder.
bool folder_remove(const std::string& path);
// Whether `c` separates the folders of a path: '/', and on Windows '\\' too.
bool path_is_separator(char c);

// Opens a file for reading, binary. The open itself never waits (a FIFO without a writer opens
// at once); reads do.
std::FILE* file_open_read(const std::string& path);
// Lets everyone read and run the file and its owner write it (mode 755), as a program is
// installed; true where files have no such mode (Windows).
bool file_make_executable(const std::string& path);
// The running program's own file, open for reading (binary); nullptr when it cannot be read.
std::FILE* file_open_own_program();
// The folder that holds the running program's file, without a separator at its end; "" when
// it cannot be told.
std::string own_program_folder();
// The size of an open regular file; -1 for anything else (a folder, a pipe, a device).
int64_t file_size(std::FILE* file);

// Creates the file that is to replace `path`, in `path`'s folder, open for writing (binary).
// Where the system allows it the file has no name until file_name_beside gives it one, so that
// it cannot outlive the process (`temporary` is then empty); elsewhere it gets a short unique
// name of its own, in `temporary`, whatever the length of `path`. No link is followed to make
// it. It gets the permission bits of the regular file at `path` and, where this process may
// set them, its owner and group; or the permissions of a new file. Null with errno set on
// failure.
std::FILE* file_create_beside(const std::string& path, std::string& temporary);
// Gives a complete file from file_create_beside that has no name yet a short unique name beside
// `path`, in `temporary`, for file_replace to move; a named one keeps its name.
bool file_name_beside(std::FILE* file, const std::string& path, std::string& temporary);
// Moves a complete file over `path` in one step, replacing what is there (a link at `path` is
// replaced itself, never followed).
bool file_replace(const std::string& temporary, const std::string& path);
bool file_remove(const std::string& path);

// Opens a character device or FIFO for writing without creating or truncating anything; with
// `follow_links` false, a link at `path` is not followed. Null with errno set when it cannot be
// opened; `changed` is set (and null returned) when what was opened is no longer a device or
// FIFO.
std::FILE* file_open_stream(const std::string& path, bool follow_links, bool& changed);

// Puts standard output (or input) into binary mode: bytes pass as they are.
void standard_output_binary();
void standard_input_binary();
// Where standard output stands when it is a regular file that a header can be written back
// into (not appended to); -1 otherwise.
int64_t standard_output_rewind_point();

// 64-bit positions in an open file: where it stands (-1 when it cannot be told, as in a pipe),
// and a move to `offset`.
int64_t file_position(std::FILE* file);
bool file_seek(std::FILE* file, int64_t offset);
