// Folders the program writes into, made when they are missing.
#pragma once

#include <string>

// Makes the folder `path` and every missing folder above it, as `mkdir -p` does; an existing
// folder (or a link to one) is left as it is, save a link that file_link_followable refuses.
// False with a one-line `error` that names the folder that could not be made; the folders made
// before it are removed again.
bool make_folders(const std::string& path, std::string& error);
