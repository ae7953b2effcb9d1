// Loading samples: header values, loop types and guards, 8-bit widening, delta decoding, the
// sample-load hook, and sample data a malformed file lacks.
#include <gtest/gtest.h>

#include "module/xm_writer.h"
#include "tests/support/module_loading.h"

namespace {

XmModule module_with_samples(std::vector<XmSample> samples) {
    XmModule module;
    module.patterns.resize(1);
    module.instruments.resize(1);
    module.instruments[0].samples = std::move(samples);
    return module;
}

std::vector<int> ramp(int length, int step = 1) {
    std::vector<int> values(length);
    for (int k = 0; k < length; ++k)
        values[k] = (k * step) % 100;
    return values;
}

std::vector<int> held_values(const Sample& sample, uint32_t count) {
    return std::vector<int>(sample.data, sample.data + count);
}

} // namespace

// Lengths in the header are bytes; loop types come from the type byte.
TEST(ModuleSamples, HeaderLengthsAndLoopTypes) {
    struct Case {
        const char* what;
        uint8_t loop;
        bool sixteen_bit;
        uint32_t length_bytes, loop_start, loop_length; // as stored, in bytes
        uint8_t loop_type;
        uint32_t length, held_loop_start, held_loop_length; // held, in samples
    };
    const Case cases[] = {
        {"no loop", 0, false, 100, 10, 20, LOOP_NONE, 100, 0, 100},
        {"forward loop", 1, false, 100, 10, 20, LOOP_FORWARD, 100, 10, 20},
        {"ping-pong loop", 2, false, 100, 10, 20, LOOP_PINGPONG, 100, 10, 20},
        {"both loop bits are ping-pong", 3, false, 100, 10, 20, LOOP_PINGPONG, 100, 10, 20},
        {"a loop of length 0 is no loop", 1, false, 100, 10, 0, LOOP_NONE, 100, 0, 100},
        {"16-bit values are two bytes", 1, true, 200, 20, 40, LOOP_FORWARD, 100, 10, 20},
        {"16-bit without loop", 0, true, 1000, 0, 0, LOOP_NONE, 500, 0, 500},
        {"16-bit loop of one byte is no loop", 2, true, 200, 20, 1, LOOP_NONE, 100, 0, 100},
        {"a loop to the very end", 1, false, 100, 0, 100, LOOP_FORWARD, 100, 0, 100},
        {"a loop past the end is cut there", 1, false, 100, 90, 50, LOOP_FORWARD, 100, 90, 10},
        {"a huge loop length is cut", 2, false, 100, 1, 0xFFFFFFFF, LOOP_PINGPONG, 100, 1, 99},
        {"a loop starting at the end is dropped", 1, false, 100, 100, 5, LOOP_NONE, 100, 0, 100},
        {"a loop starting far beyond is dropped", 2, true, 200, 0xFFFFFFF0, 8, LOOP_NONE, 100, 0,
         100},
        {"an empty sample with a loop has none", 1, false, 0, 4, 4, LOOP_NONE, 0, 0, 0},
    };
    for (const Case& c : cases) {
        XmSample sample;
        sample.sixteen_bit = c.sixteen_bit;
        sample.values = ramp(c.length_bytes / (c.sixteen_bit ? 2 : 1));
        sample.loop = c.loop;
        sample.loop_start_bytes = c.loop_start;
        sample.loop_length_bytes = c.loop_length;
        SongPtr song = load_module(xm_write(module_with_samples({sample})));
        ASSERT_TRUE(song) << c.what;
        const Sample& held = *song->instruments[0].samples[0];
        EXPECT_EQ(held.loop_type, c.loop_type) << c.what;
        EXPECT_EQ(held.length, c.length) << c.what;
        EXPECT_EQ(held.loop_start, c.held_loop_start) << c.what;
        EXPECT_EQ(held.loop_length, c.held_loop_length) << c.what;
    }
}

TEST(ModuleSamples, SettingsLandInTheSample) {
    struct Case {
        uint8_t volume;
        int8_t finetune;
        uint8_t panning;
        int8_t relative_note;
        uint8_t held_volume;
    };
    for (Case c : {Case{0, 0, 0, 0, 0}, Case{64, -128, 255, -96, 64}, Case{33, 127, 128, 95, 33},
                   Case{65, -1, 1, 12, 64}, Case{255, 16, 200, -12, 64}}) {
        XmSample sample;
        sample.values = {1};
        sample.volume = c.volume;
        sample.finetune = c.finetune;
        sample.panning = c.panning;
        sample.relative_note = c.relative_note;
        SongPtr song = load_module(xm_write(module_with_samples({sample})));
        ASSERT_TRUE(song);
        const Sample& held = *song->instruments[0].samples[0];
        EXPECT_EQ(held.volume, c.held_volume) << int{c.volume};
        EXPECT_EQ(held.finetune, c.finetune);
        EXPECT_EQ(held.panning, c.panning);
        EXPECT_EQ(held.relative_note, c.relative_note);
    }
}

// The writer stores differences; the loader sums them back, modulo the sample's width, and
// holds 8-bit values in the high half of 16 bits.
TEST(ModuleSamples, DeltaCodedDataIsDecodedAndWidened) {
    const std::vector<int> eight = {0, 1, -1, 127, -128, 127, 100, -100, 0, -128};
    const std::vector<int> sixteen = {32767, -32768, 0, 1234, -1, -32768, 32767, 0};
    XmSample narrow;
    narrow.values = eight;
    XmSample wide;
    wide.sixteen_bit = true;
    wide.values = sixteen;
    SongPtr song = load_module(xm_write(module_with_samples({narrow, wide})));
    ASSERT_TRUE(song);
    const Sample& n = *song->instruments[0].samples[0];
    const Sample& w = *song->instruments[0].samples[1];
    std::vector<int> widened;
    for (int v : eight)
        widened.push_back(v * 256);
    EXPECT_EQ(held_values(n, n.length), widened);
    EXPECT_EQ(held_values(w, w.length), sixteen);
    EXPECT_EQ(n.data[4], -32768);
    EXPECT_EQ(n.data[3], 32512);
    EXPECT_EQ(n.bits, 16);
    EXPECT_EQ(w.bits, 16);
    // No loop: the 8 spare values after the data are 0.
    EXPECT_EQ(held_values(n, n.length + 8), [&] {
        auto v = widened;
        v.resize(v.size() + 8, 0);
        return v;
    }());
    EXPECT_EQ(held_values(w, w.length + 8).back(), 0);
}

// The value just past the loop repeats what the interpolation reaches there.
TEST(ModuleSamples, LoopGuards) {
    struct Case {
        const char* what;
        uint8_t loop;
        bool sixteen_bit;
        uint32_t loop_start, loop_length;
        int guard_index; // the index whose value the guard repeats; -1: the guard stays 0
    };
    const Case cases[] = {
        {"forward", 1, false, 3, 4, 3},
        {"ping-pong", 2, false, 3, 4, 6},
        {"forward, 16-bit", 1, true, 0, 10, 0},
        {"ping-pong, 16-bit, to the end", 2, true, 2, 8, 9},
        {"forward to the end", 1, false, 5, 5, 5},
        {"cut to the end", 1, true, 8, 100, 8},
        {"one-value ping-pong", 2, false, 9, 1, 9},
        {"no loop", 0, false, 0, 0, -1},
    };
    for (const Case& c : cases) {
        XmSample sample;
        sample.sixteen_bit = c.sixteen_bit;
        sample.values = c.sixteen_bit ? std::vector<int>{-5000, 1, 2, 3, 4, 5, 6, 7, 8, 30000}
                                      : std::vector<int>{-50, 1, 2, 3, 4, 5, 6, 7, 8, 100};
        sample.loop = c.loop;
        sample.loop_start = c.loop_start;
        sample.loop_length = c.loop_length;
        SongPtr song = load_module(xm_write(module_with_samples({sample})));
        ASSERT_TRUE(song) << c.what;
        const Sample& held = *song->instruments[0].samples[0];
        int scale = c.sixteen_bit ? 1 : 256;
        uint32_t end = held.loop_start + held.loop_length;
        int expected = c.guard_index < 0 ? 0 : sample.values[c.guard_index] * scale;
        EXPECT_EQ(held.data[end], expected) << c.what;
        // The data before the guard is untouched.
        for (uint32_t k = 0; k < end; ++k)
            EXPECT_EQ(held.data[k], sample.values[k] * scale);
    }
}

// A 16-bit sample whose stored length is odd holds one byte that is no value; the next
// sample's data starts after it (and, with a hook, the next instrument).
TEST(ModuleSamples, TheOddByteOf16BitDataIsSkipped) {
    auto silent = [](void*, int16_t*, int32_t, int32_t, int32_t, int32_t) {};
    for (SampleLoadHook hook : {SampleLoadHook{}, SampleLoadHook{silent, nullptr}}) {
        for (uint32_t stored : {1u, 7u}) {
            XmSample odd;
            odd.sixteen_bit = true;
            odd.data = std::vector<uint8_t>(stored, 0x11); // deltas of 0x1111
            XmSample next;
            next.values = {5, -6, 7};
            XmModule module = module_with_samples({odd, next});
            module.instruments.resize(2);
            module.instruments[1].samples = {next};
            module.instruments[1].fadeout = 21;
            SongPtr song = load_module(xm_write(module), nullptr, hook);
            ASSERT_TRUE(song) << stored;
            const Sample& held = *song->instruments[0].samples[0];
            EXPECT_EQ(held.length, stored / 2);
            EXPECT_EQ(song->instruments[1].fadeout, 42) << stored;
            if (hook.fill) continue;
            for (uint32_t k = 0; k < held.length; ++k)
                EXPECT_EQ(held.data[k], 0x1111 * static_cast<int>(k + 1)) << k;
            const Sample& after = *song->instruments[0].samples[1];
            EXPECT_EQ(held_values(after, 3), (std::vector<int>{5 * 256, -6 * 256, 7 * 256}));
        }
    }
}

TEST(ModuleSamples, AnEmptySampleHasNoData) {
    XmSample empty;
    XmSample after;
    after.values = {7, 8};
    SongPtr song = load_module(xm_write(module_with_samples({empty, after})));
    ASSERT_TRUE(song);
    EXPECT_EQ(song->instruments[0].samples[0]->data, nullptr);
    EXPECT_EQ(song->instruments[0].samples[0]->length, 0u);
    EXPECT_EQ(song->instruments[0].samples[1]->data[1], 8 * 256);
}

namespace {

struct HookCall {
    int32_t byte_count, bits, instrument_index, sample_index;
    bool zero_filled;
};
std::vector<HookCall> hook_calls;

// Records each call, then fills the whole buffer handed to it (length + 8 values) with a
// pattern that tells instrument, sample and position apart.
void record_hook_call(void*, int16_t* data, int32_t byte_count, int32_t bits, int32_t instrument,
                      int32_t sample) {
    int32_t values = byte_count * 8 / bits + 8;
    bool zero = true;
    for (int32_t k = 0; k < values; ++k)
        zero = zero && data[k] == 0;
    hook_calls.push_back({byte_count, bits, instrument, sample, zero});
    if (bits == 16)
        for (int32_t k = 0; k < values; ++k)
            data[k] = static_cast<int16_t>(1000 * instrument + 100 * sample + k);
    else
        for (int32_t k = 0; k < 2 * values; ++k)
            reinterpret_cast<int8_t*>(data)[k] = static_cast<int8_t>(10 * sample + k);
}

const SampleLoadHook recording_hook{record_hook_call, nullptr};

} // namespace

TEST(ModuleSamples, TheHookFillsEachSampleInOrderWithoutDeltaDecoding) {
    XmModule module;
    module.patterns.resize(1);
    module.instruments.resize(3);
    XmSample eight;
    eight.values = ramp(10);
    XmSample sixteen;
    sixteen.sixteen_bit = true;
    sixteen.values = ramp(6);
    sixteen.loop = 1;
    sixteen.loop_start = 2;
    sixteen.loop_length = 3;
    XmSample empty;
    module.instruments[0].samples = {eight, sixteen};
    module.instruments[2].samples = {empty, sixteen, eight};
    module.instruments[2].fadeout = 9;
    hook_calls.clear();
    SongPtr song = load_module(xm_write(module), nullptr, recording_hook);
    ASSERT_TRUE(song);

    struct Expected {
        int32_t byte_count, bits, instrument_index, sample_index;
    };
    const Expected expected[] = {{10, 8, 0, 0}, {12, 16, 0, 1}, {12, 16, 2, 1}, {10, 8, 2, 2}};
    ASSERT_EQ(hook_calls.size(), std::size(expected));
    for (size_t k = 0; k < std::size(expected); ++k) {
        EXPECT_EQ(hook_calls[k].byte_count, expected[k].byte_count) << k;
        EXPECT_EQ(hook_calls[k].bits, expected[k].bits) << k;
        EXPECT_EQ(hook_calls[k].instrument_index, expected[k].instrument_index) << k;
        EXPECT_EQ(hook_calls[k].sample_index, expected[k].sample_index) << k;
        EXPECT_TRUE(hook_calls[k].zero_filled) << k;
    }

    // 16-bit: the hook's values as written, spare values included, but for the loop guard.
    const Sample& wide = *song->instruments[2].samples[1];
    for (int k = 0; k < 14; ++k)
        EXPECT_EQ(wide.data[k], k == 5 ? 2100 + 2 : 2100 + k) << k;
    // 8-bit: the hook's first `length` bytes, widened; the spare values are 0.
    const Sample& narrow = *song->instruments[2].samples[2];
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(narrow.data[k], (20 + k) * 256) << k;
    for (int k = 10; k < 18; ++k)
        EXPECT_EQ(narrow.data[k], 0) << k;
    EXPECT_EQ(narrow.bits, 16);
    // The stored data was skipped: what follows it was read in its place.
    EXPECT_EQ(song->instruments[2].fadeout, 18);
}

// A file that ends inside sample data keeps what it holds: the values from the end on are 0
// (the sample keeps its length and loop, and the loop guard repeats the value now there), the
// instrument's later samples are silent, and the instruments after it are empty.
TEST(ModuleSamples, SampleDataCutShortIsSilentFromTheCut) {
    XmSample sample;
    sample.values = ramp(50, 3);
    sample.values[0] = 1;
    XmSample wide = sample;
    wide.sixteen_bit = true;
    wide.loop = 2;
    wide.loop_start = 40;
    wide.loop_length = 10;
    XmSample looped = sample;
    looped.loop = 1;
    looped.loop_start = 10;
    looped.loop_length = 20;
    XmModule module;
    module.patterns.resize(1);
    module.instruments.resize(3);
    module.instruments[0].samples = {sample};
    module.instruments[1].samples = {looped, wide, sample};
    module.instruments[2].samples = {sample};
    XmOffsets offsets;
    const std::vector<uint8_t> bytes = xm_write(module, &offsets);
    const std::vector<size_t>& second = offsets.sample_data[1];
    struct Case {
        size_t size;
        int instrument, sample; // where the file ends
        uint32_t kept_values;   // of that sample
    };
    const Case cases[] = {
        {offsets.sample_data[0][0], 0, 0, 0},
        {offsets.sample_data[0][0] + 1, 0, 0, 1},
        {second[0] + 5, 1, 0, 5},   // before the loop
        {second[0] + 15, 1, 0, 15}, // inside the loop
        {second[0] + 49, 1, 0, 49},
        {second[1] + 21, 1, 1, 10}, // the odd byte of a 16-bit value is no value
        {second[1] + 99, 1, 1, 49},
        {second[2], 1, 2, 0},
        {offsets.instruments[2] - 1, 1, 2, 49},
        {offsets.sample_data[2][0] + 30, 2, 0, 30},
    };
    ASSERT_TRUE(load_module(bytes));
    for (const Case& c : cases) {
        std::string warning;
        SongPtr song = load_module(cut_to(bytes, c.size), nullptr, {}, &warning);
        ASSERT_TRUE(song) << c.size;
        EXPECT_EQ(warning, "file ends inside sample " + std::to_string(c.sample) +
                               " of instrument " + std::to_string(c.instrument + 1) +
                               "; the rest is silent");
        for (int i = 0; i < 3; ++i) {
            const Instrument& held = song->instruments[i];
            EXPECT_EQ(held.sample_count,
                      i > c.instrument ? 0u : module.instruments[i].samples.size());
            for (uint32_t j = 0; j < held.sample_count; ++j) {
                const XmSample& written = module.instruments[i].samples[j];
                const Sample& got = *held.samples[j];
                uint32_t kept = i < c.instrument || static_cast<int>(j) < c.sample ? 50
                                : static_cast<int>(j) == c.sample                  ? c.kept_values
                                                                                   : 0;
                ASSERT_EQ(got.length, 50u) << c.size;
                EXPECT_EQ(got.loop_start, written.loop_start) << c.size;
                std::vector<int> expected(58, 0);
                int scale = written.sixteen_bit ? 1 : 256;
                for (uint32_t k = 0; k < kept; ++k)
                    expected[k] = written.values[k] * scale;
                uint32_t end = written.loop_start + written.loop_length;
                if (written.loop == 1) expected[end] = expected[written.loop_start];
                if (written.loop == 2) expected[end] = expected[end - 1];
                EXPECT_EQ(held_values(got, 58), expected)
                    << c.size << ", instrument " << i << ", sample " << j;
            }
        }
    }
}

// With a hook the stored data is skipped, whether the file holds all of it or not: the hook
// fills the sample at its full length.
TEST(ModuleSamples, TheHookFillsASampleTheFileEndsInside) {
    XmSample sample;
    sample.values = ramp(50);
    XmModule module = module_with_samples({sample, sample});
    XmOffsets offsets;
    const std::vector<uint8_t> bytes = xm_write(module, &offsets);
    hook_calls.clear();
    std::string warning;
    SongPtr song = load_module(cut_to(bytes, offsets.sample_data[0][1] - 20), nullptr,
                               recording_hook, &warning);
    ASSERT_TRUE(song);
    EXPECT_EQ(warning, "file ends inside sample 0 of instrument 1; the rest is silent");
    ASSERT_EQ(hook_calls.size(), 2u);
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(hook_calls[j].byte_count, 50) << j;
        EXPECT_EQ(hook_calls[j].sample_index, j);
        EXPECT_EQ(song->instruments[0].samples[j]->data[49], (10 * j + 49) * 256) << j;
    }
}

// Silence stands in for missing values only up to the file's size over the whole load: a
// sample whose missing values do not fit ends where its data does, so that a short file
// cannot claim gigabytes. The file here is 651 bytes (336 of header, 9 of pattern, 263 of
// instrument, 40 of sample header, 3 of data).
TEST(ModuleSamples, ASampleLongerThanTheFileKeepsItsLengthOnlyWithinTheFileSize) {
    struct Case {
        uint32_t length_bytes;
        bool sixteen_bit;
        uint32_t length; // held, in values
        uint8_t loop_type;
        uint32_t loop_length;
    };
    const Case cases[] = {
        {600, false, 600, LOOP_FORWARD, 300}, // 597 missing values: within the 651 bytes
        {700, false, 3, LOOP_FORWARD, 2},     // 697: beyond; the loop is cut to the 3 values
        {0x7FFFFFFF, false, 3, LOOP_FORWARD, 2}, {0xFFFFFFFF, false, 3, LOOP_FORWARD, 2},
        {1000, true, 500, LOOP_FORWARD, 300}, // 3 bytes hold one 16-bit value: 499 missing
        {0xFFFFFFFF, true, 1, LOOP_NONE, 1},  // the loop started beyond the value kept
    };
    for (const Case& c : cases) {
        XmSample sample;
        sample.data = std::vector<uint8_t>{1, 1, 1}; // 8-bit: 1, 2, 3; 16-bit: 257
        sample.sixteen_bit = c.sixteen_bit;
        sample.length_bytes = c.length_bytes;
        sample.loop = 1;
        sample.loop_start_bytes = c.sixteen_bit ? 2 : 1;
        sample.loop_length_bytes = c.sixteen_bit ? 600 : 300;
        const std::vector<uint8_t> bytes = xm_write(module_with_samples({sample}));
        ASSERT_EQ(bytes.size(), 651u);
        for (SampleLoadHook hook : {SampleLoadHook{}, recording_hook}) {
            hook_calls.clear();
            std::string warning;
            SongPtr song = load_module(bytes, nullptr, hook, &warning);
            ASSERT_TRUE(song) << c.length_bytes;
            EXPECT_EQ(warning, "file ends inside sample 0 of instrument 1; the rest is silent");
            const Sample& held = *song->instruments[0].samples[0];
            EXPECT_EQ(held.length, c.length) << c.length_bytes;
            EXPECT_EQ(held.loop_type, c.loop_type) << c.length_bytes;
            EXPECT_EQ(held.loop_length, c.loop_length) << c.length_bytes;
            if (hook.fill) {
                ASSERT_EQ(hook_calls.size(), 1u);
                EXPECT_EQ(hook_calls[0].byte_count, c.length * (c.sixteen_bit ? 2 : 1));
            } else if (!c.sixteen_bit) {
                EXPECT_EQ(held_values(held, 3), (std::vector<int>{256, 512, 768}));
            }
        }
    }

    // Two samples of 400 values, one byte of data each, in a file of 690 bytes: the first
    // lacks 398 values, and the 400 the second lacks no longer fit.
    XmSample first;
    first.values = {9};
    first.length_bytes = 400;
    XmSample second = first;
    std::string warning;
    SongPtr song =
        load_module(xm_write(module_with_samples({first, second})), nullptr, {}, &warning);
    ASSERT_TRUE(song);
    EXPECT_EQ(warning, "file ends inside sample 0 of instrument 1; the rest is silent");
    EXPECT_EQ(song->instruments[0].samples[0]->length, 400u);
    EXPECT_EQ(song->instruments[0].samples[1]->length, 0u);
    EXPECT_EQ(song->instruments[0].samples[1]->data, nullptr);
}

// ADPCM data (0xAD in the header's reserved byte): a table of 16 signed deltas, then a nibble
// for each value, the low nibble of each byte first; a nibble picks the delta added to the
// previous value, from 0, modulo 256. The values below are worked out by hand.
TEST(ModuleSamples, AdpcmDataIsDecodedThroughItsTable) {
    std::vector<uint8_t> stored = {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40,
                                   0xFF, 0xFE, 0xFC, 0xF8, 0xF0, 0xE0, 0xC0, 0x80};
    // 7: +64, 7: +64 (wraps), 7: +64, 1: +1, F: -128 (wraps), 0, E: -64, 8: -1, F: -128, F:
    // -128 (wraps), 5: +16; the last high nibble (3) lies beyond the 11 values.
    for (uint8_t byte : {0x77, 0x17, 0x0F, 0x8E, 0xFF, 0x35})
        stored.push_back(byte);
    const std::vector<int> values = {64, -128, -64, -63, 65, 65, 1, 0, -128, 0, 16};
    XmSample packed;
    packed.adpcm_deltas = std::array<int8_t, 16>{}; // the mark; the data is written as it is
    packed.data = stored;
    packed.length_bytes = 11;
    packed.loop = 1;
    packed.loop_start = 6;
    packed.loop_length = 5;
    XmSample empty; // an empty ADPCM sample stores nothing, not even the table
    empty.adpcm_deltas = std::array<int8_t, 16>{};
    XmSample wide; // ADPCM packs 8-bit values only: 16-bit data with the mark reads as it is
    wide.sixteen_bit = true;
    wide.values = {1000, -1000};
    wide.data = xm_sample_bytes(wide);
    wide.adpcm_deltas = std::array<int8_t, 16>{};
    wide.length_bytes = 4;
    XmSample after;
    after.values = {5, -6, 7};
    XmModule module = module_with_samples({empty, packed, wide, after});
    module.instruments.resize(2);
    module.instruments[1].samples = {after};
    module.instruments[1].fadeout = 3;
    XmOffsets offsets;
    const std::vector<uint8_t> bytes = xm_write(module, &offsets);
    ASSERT_EQ(offsets.sample_data[0][2] - offsets.sample_data[0][1], 22u);

    std::string warning;
    SongPtr song = load_module(bytes, nullptr, {}, &warning);
    ASSERT_TRUE(song);
    EXPECT_EQ(warning, "");
    const Instrument& held = song->instruments[0];
    EXPECT_EQ(held.samples[0]->length, 0u);
    const Sample& decoded = *held.samples[1];
    ASSERT_EQ(decoded.length, 11u);
    std::vector<int> expected;
    for (int v : values)
        expected.push_back(v * 256);
    expected.push_back(values[6] * 256); // the forward loop's guard
    EXPECT_EQ(held_values(decoded, 12), expected);
    EXPECT_EQ(held_values(*held.samples[2], 2), (std::vector<int>{1000, -1000}));
    EXPECT_EQ(held_values(*held.samples[3], 3), (std::vector<int>{5 * 256, -6 * 256, 7 * 256}));
    EXPECT_EQ(song->instruments[1].fadeout, 6);

    // A hook is handed the ADPCM sample as a plain 8-bit one, and the packed data is skipped.
    hook_calls.clear();
    song = load_module(bytes, nullptr, recording_hook);
    ASSERT_TRUE(song);
    ASSERT_EQ(hook_calls.size(), 4u);
    EXPECT_EQ(hook_calls[0].byte_count, 11);
    EXPECT_EQ(hook_calls[0].bits, 8);
    EXPECT_EQ(hook_calls[0].sample_index, 1);
    EXPECT_EQ(hook_calls[1].byte_count, 4);
    EXPECT_EQ(hook_calls[1].bits, 16);
    EXPECT_EQ(song->instruments[1].fadeout, 6);

    // Cut inside the table no value can be decoded; cut inside the nibbles, those before are.
    struct Cut {
        size_t bytes;
        size_t values;
    };
    for (Cut cut : {Cut{10, 0}, Cut{16, 0}, Cut{19, 6}, Cut{21, 10}}) {
        song = load_module(cut_to(bytes, offsets.sample_data[0][1] + cut.bytes), nullptr, {},
                           &warning);
        ASSERT_TRUE(song) << cut.bytes;
        EXPECT_EQ(warning, "file ends inside sample 1 of instrument 1; the rest is silent");
        const Sample& kept = *song->instruments[0].samples[1];
        ASSERT_EQ(kept.length, 11u);
        std::vector<int> silent_after(12, 0);
        for (size_t k = 0; k < cut.values; ++k)
            silent_after[k] = values[k] * 256;
        silent_after[11] = silent_after[6];
        EXPECT_EQ(held_values(kept, 12), silent_after) << cut.bytes;
    }
}
