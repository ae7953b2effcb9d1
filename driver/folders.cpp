// Folders the program writes into, made when they are missing.
#include "driver/folders.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/files.h"

namespace {

// Makes `folder` unless it is one already (or a link to one that may be followed); `made` is
// set when it was made here. False with a one-line `error`.
bool make_folder(const std::string& folder, bool& made, std::string& error) {
    made = false;
    if (file_kind(folder, false) == FileKind::link && !file_link_followable(folder)) {
        error = "cannot use folder " + folder +
                ": it is a link in a shared folder and belongs to another user: not followed";
        return false;
    }
    if (file_kind(folder) == FileKind::folder) return true;
    if (!folder_make(folder)) {
        error = "cannot create folder " + folder + ": " +
                (errno == EEXIST ? "it is there, but not a folder" : std::strerror(errno));
        return false;
    }
    made = true;
    return true;
}

} // namespace

bool make_folders(const std::string& path, std::string& error) {
    // Each prefix that ends before a separator, then the whole path: "a/b/c" makes a, a/b, a/b/c.
    // What is already a folder (the root, a drive) is passed by.
    std::vector<std::string> made;
    for (size_t end = 1;; end++) {
        bool last = end >= path.size();
        if (!last && !path_is_separator(path[end])) continue;
        std::string folder = path.substr(0, end);
        bool made_here = false;
        if (!path_is_separator(folder.back()) && !make_folder(folder, made_here, error)) {
            // A path that cannot be made leaves none of the folders made on the way.
            for (auto undone = made.rbegin(); undone != made.rend(); ++undone)
                folder_remove(*undone);
            return false;
        }
        if (made_here) made.push_back(folder);
        if (last) return true;
    }
}
