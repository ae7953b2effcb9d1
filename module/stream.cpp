// The loader-side wrappers around a stream's file callbacks.
#include "module/stream.h"

#include <cstdlib>

StreamHandle* stream_open(const FileCallbacks& callbacks, const void* source) {
    // The callbacks are checked before allocating, so an incomplete set returns null without
    // touching memory.
    if (!file_callbacks_complete(callbacks)) return nullptr;
    auto* handle = static_cast<StreamHandle*>(std::calloc(1, sizeof(StreamHandle)));
    if (!handle) return nullptr;
    handle->callbacks = callbacks;
    handle->stream = callbacks.open(source);
    // When the open callback fails, the handle is freed here and the caller sees only null.
    if (!handle->stream) {
        std::free(handle);
        return nullptr;
    }
    return handle;
}

void stream_close(StreamHandle* handle) {
    // With a null handle, close does nothing, read and tell give 0 and seek does nothing, so such
    // a stream looks empty.
    if (!handle) return;
    handle->callbacks.close(handle->stream);
    std::free(handle);
}

int32_t stream_read(void* dst, int32_t length, StreamHandle* handle) {
    if (!handle) return 0;
    return handle->callbacks.read(static_cast<uint8_t*>(dst), length, handle->stream);
}

void stream_seek(StreamHandle* handle, int32_t offset, int32_t mode) {
    if (!handle) return;
    handle->callbacks.seek(handle->stream, offset, mode);
}

int32_t stream_tell(StreamHandle* handle) {
    if (!handle) return 0;
    return handle->callbacks.tell(handle->stream);
}
