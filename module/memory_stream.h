// File callbacks over bytes in memory: the module compiled into the library, or any blob.
#pragma once

#include <cstdint>

#include "module/file_callbacks.h"

struct MemoryStream {
    int32_t size;        // bytes in the blob
    int32_t position;    // offset of the next byte to read, 0..size
    const uint8_t* data; // first byte of the blob; the stream never frees it
};

// A blob handed to memstream_open_blob as its name.
struct MemoryBlob {
    const uint8_t* data;
    int32_t size;
};

// Opens a stream over the MemoryBlob that `name` points at.
void* memstream_open_blob(const void* name);
// The five callbacks, with memstream_open_blob to open.
extern const FileCallbacks MEMORY_STREAM_CALLBACKS;
void memstream_close(void* stream);
int32_t memstream_read(uint8_t* dst, int32_t length, void* stream);
void* memstream_seek(void* stream, int32_t offset, int32_t mode);
int32_t memstream_tell(void* stream);
