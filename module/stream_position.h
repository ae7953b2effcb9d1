// Read and seek clamps shared by the program's file callbacks, so that every stream keeps its
// position within 0..size and never reads past its end.
#pragma once

#include <algorithm>
#include <cstdint>

// Bytes a read of `length` at `position` may copy from a stream of `size` bytes.
inline int32_t stream_read_length(int32_t position, int32_t length, int32_t size) {
    if (length <= 0) return 0;
    if (int64_t{position} + length >= size) return std::max(size - position, 0);
    return length;
}

// The position after a seek: mode 0 from the start, 1 from the current position, 2 from the
// end (only the mode's low 8 bits count; other modes stay put), then kept within 0..size. A
// position below 0 is only reachable from a malformed module's header sizes; it becomes 0.
inline int32_t stream_seek_position(int32_t position, int32_t size, int32_t offset, int32_t mode) {
    int64_t target = position;
    switch (mode & 0xFF) {
    case 0:
        target = offset;
        break;
    case 1:
        target = int64_t{position} + offset;
        break;
    case 2:
        target = int64_t{size} + offset;
        break;
    default:
        break;
    }
    return static_cast<int32_t>(std::clamp<int64_t>(target, 0, size));
}
