// Folders the program writes into, made when they are missing.
#include "driver/folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

bool is_folder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

bool make_folders(const std::string& path, std::string& error) {
    // Each prefix that ends before a slash, then the whole path: "a/b/c" makes a, a/b, a/b/c.
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        std::string folder = path.substr(0, end);
        bool last = end == std::string::npos || end + 1 >= path.size();
        if (!folder.empty() && folder.back() != '/' && mkdir(folder.c_str(), 0777) != 0 &&
            !(errno == EEXIST && is_folder(folder))) {
            error = "cannot create folder " + folder + ": " +
                    (errno == EEXIST ? "it is there, but not a folder" : std::strerror(errno));
            return false;
        }
        if (last) return true;
    }
}
