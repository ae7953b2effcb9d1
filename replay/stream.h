// The loader's byte source: a handle on a stream opened through the registered file callbacks.
#pragma once

#include <cstdint>

// Seek modes understood by the file callbacks.
constexpr int32_t STREAM_SEEK_START = 0;
constexpr int32_t STREAM_SEEK_CURRENT = 1;
constexpr int32_t STREAM_SEEK_END = 2;

struct StreamHandle {
    void* stream; // what the open callback returned; only the callbacks know what it is
};

// Opens a stream through the registered callbacks; null when the callbacks are not
// registered or the open callback fails.
StreamHandle* stream_open(const void* name);
void stream_close(StreamHandle* handle);
int32_t stream_read(void* dst, int32_t length, StreamHandle* handle);
void stream_seek(StreamHandle* handle, int32_t offset, int32_t mode);
int32_t stream_tell(StreamHandle* handle);
