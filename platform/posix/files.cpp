// Files, folders and the standard streams on POSIX.
#include "platform/files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

FileKind kind_of(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return FileKind::regular;
    if (S_ISDIR(info.st_mode)) return FileKind::folder;
    if (S_ISCHR(info.st_mode)) return FileKind::character_device;
    if (S_ISFIFO(info.st_mode)) return FileKind::fifo;
    if (S_ISBLK(info.st_mode)) return FileKind::block_device;
    if (S_ISSOCK(info.st_mode)) return FileKind::socket;
    if (S_ISLNK(info.st_mode)) return FileKind::link;
    return FileKind::other;
}

FileIdentity identity_of(const struct stat& info) {
    return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

// The folder a path's last name is in: "." for a bare name.
std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A short name in `folder` that is unlikely to be taken; the caller tries again when it is.
std::string unique_name_in(const std::string& folder, int attempt) {
    auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    char name[40];
    std::snprintf(name, sizeof name, "/.korvex-%x%06llx", static_cast<unsigned>(getpid()),
                  static_cast<unsigned long long>(now + attempt * 7919) & 0xFFFFFF);
    return folder + name;
}

// The permissions, owner and group the new file takes from the regular file it replaces (or
// a new file's permissions). An owner this process may not give is left as it is.
void take_attributes(int fd, const std::string& path) {
    struct stat existing;
    if (lstat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        if (fchown(fd, existing.st_uid, existing.st_gid) != 0)
            (void)!fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
        // The permission bits alone: a set-user or set-group bit is not passed to new contents.
        fchmod(fd, existing.st_mode & 0777);
        return;
    }
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
}

// A file with no name in `folder`, where the system makes one and can name it later (through
// /proc); -1 elsewhere.
int create_unnamed(const std::string& folder) {
#ifdef O_TMPFILE
    int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (access(self, F_OK) == 0) return fd;
    close(fd);
#else
    (void)folder;
#endif
    return -1;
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

FileKind standard_input_kind() {
    struct stat info;
    return fstat(STDIN_FILENO, &info) == 0 ? kind_of(info) : FileKind::missing;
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

bool standard_input_identity(FileIdentity& identity) {
    struct stat info;
    if (fstat(STDIN_FILENO, &info) != 0) return false;
    identity = identity_of(info);
    return true;
}

bool file_follow_links(std::string& path) {
    for (int hops = 0; hops < 40; hops++) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        if (!file_link_followable(path)) {
            errno = EACCES;
            return false;
        }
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

bool file_link_followable(const std::string& path) {
    struct stat link, folder;
    if (lstat(path.c_str(), &link) != 0 || lstat(folder_of(path).c_str(), &folder) != 0)
        return true; // nothing there to follow; the caller finds out why
    if (link.st_uid == geteuid()) return true;
    bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || link.st_uid == folder.st_uid;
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

bool folder_remove(const std::string& path) {
    return rmdir(path.c_str()) == 0;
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
    std::string folder = folder_of(path);
    temporary.clear();
    int fd = create_unnamed(folder);
    if (fd < 0) {
        // mkstemp makes the name anew (O_EXCL): a link planted there is never followed.
        temporary = folder + "/.korvex-XXXXXX";
        fd = mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) {
            temporary.clear();
            return nullptr;
        }
    }
    take_attributes(fd, path);
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        int reason = errno;
        close(fd);
        if (!temporary.empty()) unlink(temporary.c_str());
        temporary.clear();
        errno = reason;
    }
    return file;
}

bool file_name_beside(std::FILE* file, const std::string& path, std::string& temporary) {
    if (!temporary.empty()) return true;
    int fd = fileno(file);
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    std::string folder = folder_of(path);
    for (int attempt = 0; attempt < 100; attempt++) {
        std::string name = unique_name_in(folder, attempt);
        // A link is made anew and fails where the name is taken, by a link or anything else.
        if (linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            (errno != EEXIST && linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)) {
            temporary = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool file_replace(const std::string& temporary, const std::string& path) {
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

bool file_remove(const std::string& path) {
    return unlink(path.c_str()) == 0;
}

std::FILE* file_open_stream(const std::string& path, bool follow_links, bool& changed) {
    changed = false;
    int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (follow_links ? 0 : O_NOFOLLOW));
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

int64_t file_position(std::FILE* file) {
    return static_cast<int64_t>(ftello(file));
}

bool file_seek(std::FILE* file, int64_t offset) {
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

std::FILE* file_open_own_program() {
    return std::fopen("/proc/self/exe", "rb");
}

std::string own_program_folder() {
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    std::string text(path, static_cast<size_t>(length));
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? "" : text.substr(0, slash);
}

bool file_make_executable(const std::string& path) {
    return chmod(path.c_str(), 0755) == 0;
}
