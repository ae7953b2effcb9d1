// The five callbacks through which the loader reads a module.
#pragma once

#include <cstdint>

// `source` is the caller's own pointer that says which module to open, handed on unchanged.
using StreamOpenFn = void* (*)(const void* source);
using StreamCloseFn = void (*)(void* stream);
using StreamReadFn = int32_t (*)(uint8_t* dst, int32_t length, void* stream);
using StreamSeekFn = void* (*)(void* stream, int32_t offset, int32_t mode);
using StreamTellFn = int32_t (*)(void* stream);

struct FileCallbacks {
    StreamOpenFn open;
    StreamCloseFn close;
    StreamReadFn read;
    StreamSeekFn seek;
    StreamTellFn tell;
};

inline bool file_callbacks_complete(const FileCallbacks& c) {
    return c.open && c.close && c.read && c.seek && c.tell;
}
