// The sequence lock of a published position: the writer's side and the reader's.
#include "live/position_record.h"

#include <cstring>

void position_record_publish(PositionRecord& record, const LivePosition& position) {
    uint32_t words[POSITION_RECORD_WORDS] = {};
    std::memcpy(words, &position, sizeof position);
    uint32_t sequence = record.sequence.load(std::memory_order_relaxed);
    record.sequence.store(sequence + 1, std::memory_order_relaxed);
    // Each word is released: a reader that takes any new word sees the odd sequence stored
    // before it, and so finds the sequence changed when it looks again.
    for (size_t i = 0; i < POSITION_RECORD_WORDS; ++i)
        record.words[i].store(words[i], std::memory_order_release);
    record.sequence.store(sequence + 2, std::memory_order_release);
}

LivePosition position_record_read(const PositionRecord& record) {
    uint32_t words[POSITION_RECORD_WORDS];
    for (;;) {
        // An even sequence taken with acquire: the words read after it are at least that
        // publication's.
        uint32_t before = record.sequence.load(std::memory_order_acquire);
        for (size_t i = 0; i < POSITION_RECORD_WORDS; ++i)
            words[i] = record.words[i].load(std::memory_order_acquire);
        // Read after every word (they were taken with acquire): unchanged, no word of a later
        // publication was among them.
        uint32_t after = record.sequence.load(std::memory_order_relaxed);
        if (before == after && (before & 1) == 0) break;
    }
    LivePosition position;
    std::memcpy(&position, words, sizeof position);
    return position;
}
