// File callbacks over a module file on disk, with the memory stream's read and seek clamps.
#pragma once

#include <cstdint>
#include <cstdio>

#include "module/file_callbacks.h"

struct FileStream {
    std::FILE* file;
    int32_t size;     // bytes in the file when it was opened
    int32_t position; // offset of the next byte to read, 0..size
    int32_t file_at;  // where the file itself stands; -1: unknown
};

// Opens the regular file whose path `name` points at (a C string); null if it cannot be
// opened or is larger than 2 GB.
void* filestream_open(const void* name);
void filestream_close(void* stream);
int32_t filestream_read(uint8_t* dst, int32_t length, void* stream);
void* filestream_seek(void* stream, int32_t offset, int32_t mode);
int32_t filestream_tell(void* stream);
// The five callbacks, with filestream_open to open.
extern const FileCallbacks FILE_STREAM_CALLBACKS;
