// Files, folders and the standard streams on POSIX.
#include "platform/files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

FileKind kind_of(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return FileKind::regular;
    if (S_ISDIR(info.st_mode)) return FileKind::folder;
    if (S_ISCHR(info.st_mode)) return FileKind::character_device;
    if (S_ISFIFO(info.st_mode)) return FileKind::fifo;
    if (S_ISBLK(info.st_mode)) return FileKind::block_device;
    if (S_ISSOCK(info.st_mode)) return FileKind::socket;
    return FileKind::other;
}

FileIdentity identity_of(const struct stat& info) {
    return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

} // namespace

FileKind file_kind(const std::string& path, bool follow_links) {
    struct stat info;
    int result = follow_links ? stat(path.c_str(), &info) : lstat(path.c_str(), &info);
    return result == 0 ? kind_of(info) : FileKind::missing;
}

FileKind standard_output_kind() {
    struct stat info;
    return fstat(STDOUT_FILENO, &info) == 0 ? kind_of(info) : FileKind::missing;
}

bool file_identity(const std::string& path, FileIdentity& identity) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    identity = identity_of(info);
    return true;
}

bool standard_output_identity(FileIdentity& identity) {
    struct stat info;
    if (fstat(STDOUT_FILENO, &info) != 0) return false;
    identity = identity_of(info);
    return true;
}

bool file_follow_links(std::string& path) {
    for (int hops = 0; hops < 40; hops++) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        char target[4096];
        ssize_t length = readlink(path.c_str(), target, sizeof target);
        if (length < 0) return false;
        if (static_cast<size_t>(length) == sizeof target) {
            errno = ENAMETOOLONG;
            return false;
        }
        // A relative link is read from the link's own folder.
        std::string link(target, static_cast<size_t>(length));
        size_t slash = path.rfind('/');
        if (link[0] != '/' && slash != std::string::npos) link = path.substr(0, slash + 1) + link;
        path = link;
    }
    errno = ELOOP;
    return false;
}

bool file_writable(const std::string& path) {
    return access(path.c_str(), W_OK) == 0;
}

bool folder_writable(const std::string& path) {
    return file_kind(path) == FileKind::folder && access(path.c_str(), W_OK | X_OK) == 0;
}

bool folder_make(const std::string& path) {
    return mkdir(path.c_str(), 0777) == 0;
}

bool path_is_separator(char c) {
    return c == '/';
}

std::FILE* file_open_read(const std::string& path) {
    // Opened without waiting: a FIFO put in a file's place would otherwise block the open until
    // a writer comes. Reads wait as usual.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    int flags = fcntl(fd, F_GETFL);
    std::FILE* file = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0
                          ? fdopen(fd, "rb")
                          : nullptr;
    if (!file) {
        int reason = errno;
        close(fd);
        errno = reason;
    }
    return file;
}

int64_t file_size(std::FILE* file) {
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<int64_t>(info.st_size);
}

std::FILE* file_create_beside(const std::string& path, std::string& temporary) {
    mode_t mode;
    struct stat existing;
    if (stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 0777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    temporary = path + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        temporary.clear();
        return nullptr;
    }
    fchmod(fd, mode);
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        int reason = errno;
        close(fd);
        unlink(temporary.c_str());
        temporary.clear();
        errno = reason;
    }
    return file;
}

bool file_replace(const std::string& temporary, const std::string& path) {
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

bool file_remove(const std::string& path) {
    return unlink(path.c_str()) == 0;
}

std::FILE* file_open_stream(const std::string& path, bool& changed) {
    changed = false;
    int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // Looked at again once open: a node that turned into something else meanwhile is left alone.
    struct stat info;
    if (fstat(fd, &info) != 0 || !(S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode))) {
        changed = true;
        close(fd);
        return nullptr;
    }
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        int reason = errno;
        close(fd);
        errno = reason;
    }
    return file;
}

void standard_output_binary() {}

void standard_input_binary() {}

int64_t standard_output_rewind_point() {
    struct stat info;
    if (fstat(STDOUT_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags < 0 || (flags & O_APPEND) != 0) return -1;
    return ftello(stdout);
}

bool file_seek(std::FILE* file, int64_t offset) {
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}
