// A position published whole by one thread while another reads it: a sequence lock over the
// record's words. The writer never waits; a reader tries again while a publication is under way,
// so every record it returns holds the fields of one publication.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "korvex/korvex.h"

// What is being heard: the block's position, and the player's frames through its end (real
// time: frames over the player's rate).
struct LivePosition {
    korvex_position at;
    uint64_t frames;
};

// The record held as 32-bit words, which every target reads and writes without a lock.
constexpr size_t POSITION_RECORD_WORDS = (sizeof(LivePosition) + 3) / 4;
static_assert(std::atomic<uint32_t>::is_always_lock_free);

struct PositionRecord {
    // Even between publications, odd while one is under way; a reader that finds it changed
    // across its read of the words read them while they were being rewritten.
    std::atomic<uint32_t> sequence{0};
    std::atomic<uint32_t> words[POSITION_RECORD_WORDS] = {}; // all zero: nothing published
};

// Replaces the record with `position`. One writer at a time.
void position_record_publish(PositionRecord& record, const LivePosition& position);
// The last position published, whole; all zero before the first.
LivePosition position_record_read(const PositionRecord& record);
