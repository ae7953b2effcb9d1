// Where the device is in the ring, followed from its 32-bit count of bytes played.
#pragma once

#include <cstdint>

struct RingCursor {
    uint32_t bytes_seen; // the device's count at the last look
    uint32_t offset;     // byte offset in the ring of the next byte to be played
};

// Moves the cursor on by what the device has played since the last look. The difference of two
// counts is taken modulo 2^32, so the count's wrap (after about 6 h 46 min) changes nothing.
inline void ring_cursor_advance(RingCursor& cursor, uint32_t bytes_played, uint32_t ring_bytes) {
    uint32_t played = bytes_played - cursor.bytes_seen;
    cursor.bytes_seen = bytes_played;
    cursor.offset = static_cast<uint32_t>((uint64_t{cursor.offset} + played) % ring_bytes);
}
