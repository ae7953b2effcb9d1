// Folders the program writes into, made when they are missing.
#pragma once

#include <string>

// Makes the folder `path` and every missing folder above it, as `mkdir -p` does; an existing
// folder (or a link to one) is left as it is. False with a one-line `error` that names the
// folder that could not be made.
bool make_folders(const std::string& path, std::string& error);
