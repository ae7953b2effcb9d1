// Where the song comes from: the embedded module with the rendered instruments, or a file.
#pragma once

#include <cstdio>
#include <string>

struct Song;

// Registers the memory-stream callbacks and loads the embedded module; the sample hook prints
// its "+" marks to `marks`. Null when the module does not load.
Song* module_source_load_embedded(std::FILE* marks);

// Registers the file callbacks and loads the module at `path` with its own samples. Null on
// failure, with a one-line `reason`.
Song* module_source_load_file(const std::string& path, std::string& reason);
