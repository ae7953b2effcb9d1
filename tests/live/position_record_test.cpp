// The position published whole: a reader gets the fields of one publication, never a mix of an
// old record and a new one, and never an older publication after a newer one.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "live/position_record.h"

namespace {

// Publication n: every field made from n, so that a field from another publication shows.
LivePosition publication(uint32_t n) {
    LivePosition position;
    position.at.order = static_cast<int>(n);
    position.at.row = static_cast<int>(n % 64);
    position.at.pattern = static_cast<int>(~n);
    position.at.time_ms = n * 20;
    position.at.ended = static_cast<int>(n & 1);
    position.at.speed = static_cast<int>(n ^ 0x5555);
    position.at.bpm = -static_cast<int>(n);
    position.frames = uint64_t{n} * 0x100000001u; // n in both halves
    return position;
}

// Which publication `position` is, or -1 when its fields come from more than one.
int64_t publication_of(const LivePosition& position) {
    uint32_t n = static_cast<uint32_t>(position.at.order);
    LivePosition expected = publication(n);
    bool whole = position.at.row == expected.at.row && position.at.pattern == expected.at.pattern &&
                 position.at.time_ms == expected.at.time_ms &&
                 position.at.ended == expected.at.ended && position.at.speed == expected.at.speed &&
                 position.at.bpm == expected.at.bpm && position.frames == expected.frames;
    return whole ? int64_t{n} : -1;
}

TEST(PositionRecord, ReadsAllZeroBeforeAnyPublicationThenTheLastOneWhole) {
    PositionRecord record;
    LivePosition none = position_record_read(record);
    EXPECT_EQ(none.at.order, 0);
    EXPECT_EQ(none.at.pattern, 0);
    EXPECT_EQ(none.at.time_ms, 0u);
    EXPECT_EQ(none.at.speed, 0);
    EXPECT_EQ(none.frames, 0u);
    for (uint32_t n : {7u, 0xFFFFFFF0u, 3u}) {
        position_record_publish(record, publication(n));
        EXPECT_EQ(publication_of(position_record_read(record)), int64_t{n});
    }
}

TEST(PositionRecord, ReaderOnAnotherThreadSeesEachPublicationWholeAndInOrder) {
    PositionRecord record;
    const uint32_t last = 3000000;
    position_record_publish(record, publication(0));
    // The writer begins once the reader is under way, so that the two overlap throughout.
    std::atomic<bool> reading{false};
    std::thread writer([&] {
        while (!reading.load())
            std::this_thread::yield();
        for (uint32_t n = 1; n <= last; ++n)
            position_record_publish(record, publication(n));
    });
    int64_t seen = 0;
    int64_t torn = 0, backwards = 0;
    reading.store(true);
    while (seen != last) {
        int64_t n = publication_of(position_record_read(record));
        if (n < 0) {
            ++torn;
            continue;
        }
        if (n < seen) ++backwards;
        seen = n;
    }
    writer.join();
    EXPECT_EQ(torn, 0) << "reads that mixed the fields of two publications";
    EXPECT_EQ(backwards, 0) << "reads of an older publication after a newer one";
}

} // namespace
