// The module compiled into the library loads through the memory stream, with the sample hook as
// without it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/embedded_module.h"
#include "module/memory_stream.h"
#include "module/module_loader.h"
#include "module/xm_layout.h"

namespace {

// One recorded call of the sample hook, kept so the hooked load's calls can be checked against the
// plain load after it ends.
struct FilledSampleCall {
    int32_t byte_count, bits, instrument_index, sample_index;
};
// Global, because the hook gets its user pointer as null and so has nowhere else to record into.
std::vector<FilledSampleCall> filled_sample_calls;

// Appends in call order, so the vector's order is the order in which the loader handed samples
// over.
void count_hook_call(void*, int16_t*, int32_t byte_count, int32_t bits, int32_t instrument,
                     int32_t sample) {
    filled_sample_calls.push_back({byte_count, bits, instrument, sample});
}

MemoryBlob embedded_blob() {
    return {embedded_module, embedded_module_size};
}

} // namespace

TEST(EmbeddedModuleLoad, TheStreamStartsWithTheSignature) {
    MemoryBlob blob = embedded_blob();
    void* stream = memstream_open_blob(&blob);
    uint8_t bytes[17];
    // A full 17-byte read moves the stream position by exactly 17.
    EXPECT_EQ(memstream_read(bytes, 17, stream), 17);
    EXPECT_EQ(memstream_tell(stream), 17);
    EXPECT_EQ(std::memcmp(bytes, XM_SIGNATURE, 17), 0);
    memstream_close(stream);
}

// With the hook, each non-empty sample is handed over once, in file order, with the sizes the
// load without the hook finds.
TEST(EmbeddedModuleLoad, LoadsWithAndWithoutTheHook) {
    MemoryBlob blob = embedded_blob();
    std::string reason;
    // An empty hook: samples are loaded with no callback, giving the reference sizes.
    Song* plain = song_create(MEMORY_STREAM_CALLBACKS, &blob, {}, &reason);
    ASSERT_NE(plain, nullptr) << reason;
    // Cleared just before the hooked load so that only its calls are counted.
    filled_sample_calls.clear();
    Song* hooked = song_create(MEMORY_STREAM_CALLBACKS, &blob, {count_hook_call, nullptr}, &reason);
    ASSERT_NE(hooked, nullptr) << reason;

    struct Expected {
        uint32_t length;
        int32_t instrument_index, sample_index;
    };
    std::vector<Expected> expected;
    ASSERT_EQ(plain->instrument_count, hooked->instrument_count);
    for (int i = 0; i < plain->instrument_count; ++i) {
        const Instrument& instrument = plain->instruments[i];
        for (uint32_t j = 0; j < instrument.sample_count; ++j) {
            const Sample& sample = *instrument.samples[j];
            const Sample& other = *hooked->instruments[i].samples[j];
            EXPECT_EQ(other.length, sample.length);
            EXPECT_EQ(other.loop_start, sample.loop_start);
            EXPECT_EQ(other.loop_length, sample.loop_length);
            EXPECT_EQ(other.loop_type, sample.loop_type);
            // Walking instrument by instrument, then sample by sample, gives the file order the
            // hook calls must follow; zero-length samples are expected not to reach the hook.
            if (sample.length > 0) expected.push_back({sample.length, i, static_cast<int32_t>(j)});
        }
    }
    EXPECT_FALSE(expected.empty());
    ASSERT_EQ(filled_sample_calls.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        const FilledSampleCall& call = filled_sample_calls[k];
        EXPECT_TRUE(call.bits == 8 || call.bits == 16) << k;
        // The byte count is the length in frames times bytes per frame, e.g. 1000 frames at 16
        // bits gives 2000 bytes, at 8 bits 1000.
        EXPECT_EQ(call.byte_count, static_cast<int32_t>(expected[k].length) * call.bits / 8) << k;
        EXPECT_EQ(call.instrument_index, expected[k].instrument_index) << k;
        EXPECT_EQ(call.sample_index, expected[k].sample_index) << k;
    }
    // The hook must leave the pattern data and order list unchanged too.
    EXPECT_EQ(plain->pattern_count, hooked->pattern_count);
    EXPECT_EQ(plain->song_length, hooked->song_length);
    song_free(plain);
    song_free(hooked);
}
