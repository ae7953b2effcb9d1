// Files, folders and the standard streams on Windows: UTF-8 paths turned into the system's
// UTF-16 ones, handles asked what they are, files moved into place with MoveFileEx.
#include "platform/files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

namespace {

std::wstring wide(const std::string& path) {
    int length =
        MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), text.data(),
                        length);
    return text;
}

// errno for the last Win32 failure, so that callers give the same reasons as on POSIX.
void set_errno_from_last_error() {
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        errno = ENOENT;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
        errno = EACCES;
        break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        errno = EEXIST;
        break;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
        errno = EINVAL;
        break;
    case ERROR_FILENAME_EXCED_RANGE:
        errno = ENAMETOOLONG;
        break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        errno = ENOSPC;
        break;
    case ERROR_DIRECTORY:
        errno = ENOTDIR;
        break;
    default:
        errno = EIO;
        break;
    }
}

// A handle to look at what `path` names, without reading or writing it (folders too).
HANDLE open_to_look(const std::string& path, bool follow_links) {
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE handle =
        CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) set_errno_from_last_error();
    return handle;
}

FileKind kind_of(HANDLE handle) {
    switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR:
        return FileKind::character_device;
    case FILE_TYPE_PIPE:
        return FileKind::fifo;
    case FILE_TYPE_DISK: {
        // A disk handle whose details cannot be read (Wine's standard handles over Linux files)
        // is a file: a folder is never opened except to be looked at.
        BY_HANDLE_FILE_INFORMATION info;
        if (GetFileInformationByHandle(handle, &info) &&
            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            return FileKind::folder;
        }
        return FileKind::regular;
    }
    default:
        return GetLastError() == NO_ERROR ? FileKind::other : FileKind::missing;
    }
}

bool identity_of(HANDLE handle, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) return false;
    identity.volume = info.dwVolumeSerialNumber;
    identity.file = (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return true;
}

// The folder a path's last name is in, with its separator ("" for a bare name; "C:" for a name
// on a drive's current folder).
std::string folder_prefix(const std::string& path) {
    size_t separator = path.find_last_of("/\\");
    if (separator != std::string::npos) return path.substr(0, separator + 1);
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
    return "";
}

// A stdio stream over a Win32 handle opened for writing.
std::FILE* stream_for_writing(HANDLE handle) {
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "wb");
    if (!file) _close(fd);
    return file;
}

} // namespace

FileKind file_kind(const std::string& path, bool follow_links) {
    HANDLE handle = open_to_look(path, follow_links);
    if (handle == INVALID_HANDLE_VALUE) return FileKind::missing;
    FileKind kind = kind_of(handle);
    CloseHandle(handle);
    return kind;
}

FileKind standard_output_kind() {
    HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return FileKind::missing;
    }
    return kind_of(handle);
}

FileKind standard_input_kind() {
    HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return FileKind::missing;
    }
    return kind_of(handle);
}

bool file_identity(const std::string& path, FileIdentity& identity) {
    HANDLE handle = open_to_look(path, true);
    if (handle == INVALID_HANDLE_VALUE) return false;
    bool known = identity_of(handle, identity);
    CloseHandle(handle);
    return known;
}

bool standard_output_identity(FileIdentity& identity) {
    HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && identity_of(handle, identity);
}

bool standard_input_identity(FileIdentity& identity) {
    HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && identity_of(handle, identity);
}

bool file_follow_links(std::string&) {
    // A Windows symbolic link is followed by the system wherever a file is opened through it.
    return true;
}

bool file_link_followable(const std::string&) {
    // Windows has no sticky shared folders: who may follow a link is its access list's say.
    return true;
}

bool file_writable(const std::string& path) {
    HANDLE handle = CreateFileW(wide(path).c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        set_errno_from_last_error();
        return false;
    }
    CloseHandle(handle);
    return true;
}

bool folder_writable(const std::string& path) {
    if (file_kind(path) != FileKind::folder) return false;
    // Access rights on Windows are lists, not bits: the one sure answer is a file made there.
    std::string probe = path + "\\.korvex-probe-" + std::to_string(GetCurrentProcessId());
    HANDLE handle = CreateFileW(wide(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    return true;
}

bool folder_make(const std::string& path) {
    if (CreateDirectoryW(wide(path).c_str(), nullptr)) return true;
    set_errno_from_last_error();
    return false;
}

bool folder_remove(const std::string& path) {
    if (RemoveDirectoryW(wide(path).c_str())) return true;
    set_errno_from_last_error();
    return false;
}

bool path_is_separator(char c) {
    return c == '/' || c == '\\';
}

std::FILE* file_open_read(const std::string& path) {
    return _wfopen(wide(path).c_str(), L"rb");
}

int64_t file_size(std::FILE* file) {
    auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    LARGE_INTEGER size;
    if (handle == INVALID_HANDLE_VALUE || kind_of(handle) != FileKind::regular ||
        !GetFileSizeEx(handle, &size)) {
        return -1;
    }
    return size.QuadPart;
}

std::FILE* file_create_beside(const std::string& path, std::string& temporary) {
    // A short name that no other file has, whatever the length of `path`: the process and a
    // changing counter, tried until one is new (CREATE_NEW). Shared for deletion only, so that
    // an ending Ctrl-C can still remove it while it is open.
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    for (int attempt = 0; attempt < 100; attempt++) {
        char name[40];
        std::snprintf(name, sizeof name, ".korvex-%lx%llx", GetCurrentProcessId(),
                      static_cast<unsigned long long>(counter.QuadPart + attempt) & 0xFFFFFF);
        temporary = folder_prefix(path) + name;
        HANDLE handle = CreateFileW(wide(temporary).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            std::FILE* file = stream_for_writing(handle);
            if (!file) {
                DeleteFileW(wide(temporary).c_str());
                temporary.clear();
                errno = EIO;
            }
            return file;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    set_errno_from_last_error();
    temporary.clear();
    return nullptr;
}

bool file_name_beside(std::FILE*, const std::string&, std::string&) {
    // Every file made here has its name from the start.
    return true;
}

bool file_replace(const std::string& temporary, const std::string& path) {
    if (MoveFileExW(wide(temporary).c_str(), wide(path).c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    set_errno_from_last_error();
    return false;
}

bool file_remove(const std::string& path) {
    if (DeleteFileW(wide(path).c_str())) return true;
    set_errno_from_last_error();
    return false;
}

std::FILE* file_open_stream(const std::string& path, bool follow_links, bool& changed) {
    changed = false;
    DWORD flags = FILE_ATTRIBUTE_NORMAL | (follow_links ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE handle = CreateFileW(wide(path).c_str(), GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags,
                                nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        set_errno_from_last_error();
        return nullptr;
    }
    FileKind kind = kind_of(handle);
    if (kind != FileKind::character_device && kind != FileKind::fifo) {
        changed = true;
        CloseHandle(handle);
        return nullptr;
    }
    return stream_for_writing(handle);
}

void standard_output_binary() {
    _setmode(_fileno(stdout), _O_BINARY);
}

void standard_input_binary() {
    _setmode(_fileno(stdin), _O_BINARY);
}

int64_t standard_output_rewind_point() {
    if (standard_output_kind() != FileKind::regular) return -1;
    return _ftelli64(stdout);
}

int64_t file_position(std::FILE* file) {
    return _ftelli64(file);
}

bool file_seek(std::FILE* file, int64_t offset) {
    return _fseeki64(file, offset, SEEK_SET) == 0;
}

namespace {

// The running program's file name, "" when it cannot be told.
std::wstring own_program_path() {
    std::wstring path(32768, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) return L"";
    path.resize(length);
    return path;
}

} // namespace

std::FILE* file_open_own_program() {
    std::wstring path = own_program_path();
    return path.empty() ? nullptr : _wfopen(path.c_str(), L"rb");
}

std::string own_program_folder() {
    std::wstring path = own_program_path();
    size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return "";
    path.resize(separator);
    int length = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()),
                                     nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), text.data(),
                        length, nullptr, nullptr);
    return text;
}

bool file_make_executable(const std::string&) {
    return true;
}
