// Folders the program writes into, made when they are missing.
#include "driver/folders.h"

#include <cerrno>
#include <cstring>

#include "platform/files.h"

bool make_folders(const std::string& path, std::string& error) {
    // Each prefix that ends before a separator, then the whole path: "a/b/c" makes a, a/b, a/b/c.
    // What is already a folder (the root, a drive) is passed by.
    for (size_t end = 1;; end++) {
        bool last = end >= path.size();
        if (!last && !path_is_separator(path[end])) continue;
        std::string folder = path.substr(0, end);
        if (!path_is_separator(folder.back()) && file_kind(folder) != FileKind::folder &&
            !folder_make(folder)) {
            error = "cannot create folder " + folder + ": " +
                    (errno == EEXIST ? "it is there, but not a folder" : std::strerror(errno));
            return false;
        }
        if (last) return true;
    }
}
