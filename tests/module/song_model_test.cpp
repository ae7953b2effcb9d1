// The shared empty records stand in for missing instruments and samples: all zero.
#include <gtest/gtest.h>

#include "module/song.h"

TEST(SongModel, EmptyRecordsAreAllZero) {
    EXPECT_EQ(empty_sample.data, nullptr);
    EXPECT_EQ(empty_sample.length, 0u);
    EXPECT_EQ(empty_sample.loop_type, 0);
    EXPECT_EQ(empty_instrument.sample_count, 0u);
    EXPECT_EQ(empty_instrument.volume_envelope_flags, 0);
}
