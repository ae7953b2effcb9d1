// The loader-side wrappers around the file callbacks registered with the playback engine.
#include "replay/stream.h"

#include <cstdlib>

#include "player/playback_engine.h"

StreamHandle* stream_open(const void* name) {
    // Unregistered callbacks are all null (registration sets all five or none).
    if (!engine.callbacks.open) return nullptr;
    auto* handle = static_cast<StreamHandle*>(std::calloc(1, sizeof(StreamHandle)));
    if (!handle) return nullptr;
    handle->stream = engine.callbacks.open(name);
    if (!handle->stream) {
        std::free(handle);
        return nullptr;
    }
    return handle;
}

void stream_close(StreamHandle* handle) {
    if (!handle) return;
    engine.callbacks.close(handle->stream);
    std::free(handle);
}

int32_t stream_read(void* dst, int32_t length, StreamHandle* handle) {
    if (!handle) return 0;
    return engine.callbacks.read(static_cast<uint8_t*>(dst), length, handle->stream);
}

void stream_seek(StreamHandle* handle, int32_t offset, int32_t mode) {
    if (!handle) return;
    engine.callbacks.seek(handle->stream, offset, mode);
}

int32_t stream_tell(StreamHandle* handle) {
    if (!handle) return 0;
    return engine.callbacks.tell(handle->stream);
}
