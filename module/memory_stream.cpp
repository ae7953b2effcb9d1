// File callbacks over bytes in memory.
#include "module/memory_stream.h"

#include <cstdlib>
#include <cstring>

#include "module/stream_position.h"

namespace {

// calloc leaves position at 0; only the pointer is kept, so the bytes must outlive the stream.
// Null when allocation fails.
MemoryStream* open_over(const uint8_t* data, int32_t size) {
    auto* stream = static_cast<MemoryStream*>(std::calloc(1, sizeof(MemoryStream)));
    if (!stream) return nullptr;
    stream->data = data;
    stream->size = size;
    return stream;
}

} // namespace

// The blob's fields are copied here, so the MemoryBlob itself need only last through this call.
void* memstream_open_blob(const void* name) {
    const auto* blob = static_cast<const MemoryBlob*>(name);
    return open_over(blob->data, blob->size);
}

void memstream_close(void* stream) {
    std::free(stream);
}

int32_t memstream_read(uint8_t* dst, int32_t length, void* stream) {
    auto* s = static_cast<MemoryStream*>(stream);
    // The length is clamped against size from the current position; the copy happens only when
    // something remains, e.g. 10 bytes left and 16 asked gives 10.
    length = stream_read_length(s->position, length, s->size);
    if (length > 0) std::memcpy(dst, s->data + s->position, static_cast<size_t>(length));
    s->position += length;
    return length;
}

void* memstream_seek(void* stream, int32_t offset, int32_t mode) {
    auto* s = static_cast<MemoryStream*>(stream);
    // The new position is clamped to the blob's size.
    s->position = stream_seek_position(s->position, s->size, offset, mode);
    return stream;
}

int32_t memstream_tell(void* stream) {
    return static_cast<MemoryStream*>(stream)->position;
}

const FileCallbacks MEMORY_STREAM_CALLBACKS = {memstream_open_blob, memstream_close, memstream_read,
                                               memstream_seek, memstream_tell};
