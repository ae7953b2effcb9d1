// The loader's byte source: a stream opened through a set of file callbacks, with the
// callbacks it was opened through.
#pragma once

#include <cstdint>

#include "module/file_callbacks.h"

// Seek modes understood by the file callbacks.
constexpr int32_t STREAM_SEEK_START = 0;
constexpr int32_t STREAM_SEEK_CURRENT = 1;
constexpr int32_t STREAM_SEEK_END = 2;

struct StreamHandle {
    FileCallbacks callbacks;
    void* stream; // what the open callback returned; only the callbacks know what it is
};

// Opens `source` through `callbacks`; null when a callback is missing or the open callback fails.
StreamHandle* stream_open(const FileCallbacks& callbacks, const void* source);
void stream_close(StreamHandle* handle);
int32_t stream_read(void* dst, int32_t length, StreamHandle* handle);
void stream_seek(StreamHandle* handle, int32_t offset, int32_t mode);
int32_t stream_tell(StreamHandle* handle);
