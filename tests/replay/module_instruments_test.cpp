// Loading instruments: header values, envelopes, sample slots, header sizes, and files that
// end inside an instrument.
#include <gtest/gtest.h>

#include <numeric>

#include "tests/support/module_loading.h"
#include "tests/support/xm_writer.h"

using namespace xm;

namespace {

// A four-value sample. Later tests read its values back from data scaled by 256, such as its last
// value as 4 * 256.
XmSample short_sample() {
    XmSample sample;
    sample.values = {1, 2, 3, 4};
    return sample;
}

// The module has one pattern plus the given instruments, so each test varies only the instruments.
XmModule module_with(std::vector<XmInstrument> instruments) {
    XmModule module;
    module.patterns.resize(1);
    module.instruments = std::move(instruments);
    return module;
}

} // namespace

TEST(ModuleInstruments, HeaderValuesLandInTheInstrument) {
    XmInstrument instrument;
    instrument.samples = {short_sample(), short_sample(), short_sample()};
    // Note k maps to sample k, then note 95 is sent to sample 2, so the last entry differs from
    // its index.
    std::iota(instrument.sample_map.begin(), instrument.sample_map.end(), 0);
    instrument.sample_map[95] = 2;
    // The fields in order are points, an unset optional, sustain, loop start, loop end and flags.
    // The checks read them back as volume_sustain 1, loop start 0, loop end 2 and flags 7.
    instrument.volume_envelope = {{{0, 64}, {10, 32}, {300, 0}}, std::nullopt, 1, 0, 2, 7};
    instrument.panning_envelope = {{{0, 0}, {5, 64}, {6, 32}, {20, 40}}, std::nullopt, 2, 1, 3, 5};
    instrument.vibrato_type = 3;
    instrument.vibrato_sweep = 20;
    instrument.vibrato_depth = 15;
    instrument.vibrato_rate = 40;
    instrument.fadeout = 1000;
    SongPtr song = load_module(xm_write(module_with({instrument})));
    ASSERT_TRUE(song);
    const Instrument& held = song->instruments[0];
    EXPECT_EQ(held.sample_count, 3u);
    for (int k = 0; k < 95; ++k)
        EXPECT_EQ(held.sample_map[k], k) << k;
    EXPECT_EQ(held.sample_map[95], 2);
    const uint16_t volume_points[][2] = {{0, 64}, {10, 32}, {300, 0}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(held.volume_envelope[k].tick, volume_points[k][0]) << k;
        EXPECT_EQ(held.volume_envelope[k].value, volume_points[k][1]) << k;
    }
    EXPECT_EQ(held.panning_envelope[3].tick, 20);
    EXPECT_EQ(held.panning_envelope[3].value, 40);
    EXPECT_EQ(held.volume_point_count, 3);
    EXPECT_EQ(held.panning_point_count, 4);
    EXPECT_EQ(held.volume_sustain, 1);
    EXPECT_EQ(held.volume_loop_start, 0);
    EXPECT_EQ(held.volume_loop_end, 2);
    EXPECT_EQ(held.panning_sustain, 2);
    EXPECT_EQ(held.panning_loop_start, 1);
    EXPECT_EQ(held.panning_loop_end, 3);
    EXPECT_EQ(held.volume_envelope_flags, 7);
    EXPECT_EQ(held.panning_envelope_flags, 5);
    EXPECT_EQ(held.vibrato_type, 3);
    EXPECT_EQ(held.vibrato_sweep, 20);
    EXPECT_EQ(held.vibrato_depth, 15);
    EXPECT_EQ(held.vibrato_rate, 40);
    // The file's fadeout of 1000 is held doubled as 2000.
    EXPECT_EQ(held.fadeout, 2000);
}

// The loaded fadeout is twice the file's value, saturated at 0xFFFF. 0x7FFF doubles to 0xFFFE,
// while 0x8000 would double to 0x10000 and is held as 0xFFFF.
TEST(ModuleInstruments, FadeoutIsHeldDoubledWithin16Bits) {
    const uint32_t cases[][2] = {
        {0, 0}, {1, 2}, {4096, 8192}, {0x7FFF, 0xFFFE}, {0x8000, 0xFFFF}, {0xFFFF, 0xFFFF},
    };
    for (auto [file, held] : cases) {
        XmInstrument instrument;
        instrument.samples = {short_sample()};
        instrument.fadeout = static_cast<uint16_t>(file);
        SongPtr song = load_module(xm_write(module_with({instrument})));
        ASSERT_TRUE(song);
        EXPECT_EQ(song->instruments[0].fadeout, held) << file;
    }
}

// An enabled envelope has at least 2 of its 12 points, and its loop start is one of them.
TEST(ModuleInstruments, EnvelopesStayInsideTheirPoints) {
    struct Case {
        uint8_t file_count, file_flags, file_loop_start;
        uint8_t count, flags, loop_start;
    };
    // Counts of 13 and 255 are cut to 12. A single point with flags 1 has its flags cleared. Loop
    // start 9 among 5 points becomes 4, and 200 among the cut 12 becomes 11. A loop start already
    // inside the points, such as 2 of 3, is kept.
    const Case cases[] = {
        {0, 7, 0, 0, 0, 0},     {1, 1, 0, 1, 0, 0},   {2, 5, 1, 2, 5, 1},
        {12, 7, 11, 12, 7, 11}, {13, 1, 3, 12, 1, 3}, {255, 7, 200, 12, 7, 11},
        {5, 7, 9, 5, 7, 4},     {5, 6, 5, 5, 6, 4},   {3, 0, 2, 3, 0, 2},
    };
    for (const Case& c : cases) {
        XmInstrument instrument;
        instrument.samples = {short_sample()};
        for (XmEnvelope* envelope : {&instrument.volume_envelope, &instrument.panning_envelope}) {
            envelope->point_count = c.file_count;
            envelope->flags = c.file_flags;
            envelope->loop_start = c.file_loop_start;
            // Loop end and sustain get the loop start's byte too, so the checks below can compare
            // them with file_loop_start.
            envelope->loop_end = c.file_loop_start;
            envelope->sustain = c.file_loop_start;
        }
        SongPtr song = load_module(xm_write(module_with({instrument})));
        ASSERT_TRUE(song);
        const Instrument& held = song->instruments[0];
        const int count = c.file_count;
        EXPECT_EQ(held.volume_point_count, c.count) << count;
        EXPECT_EQ(held.volume_envelope_flags, c.flags) << count;
        EXPECT_EQ(held.volume_loop_start, c.loop_start) << count;
        EXPECT_EQ(held.panning_point_count, c.count) << count;
        EXPECT_EQ(held.panning_envelope_flags, c.flags) << count;
        EXPECT_EQ(held.panning_loop_start, c.loop_start) << count;
        // Sustain and loop end are only compared with point indices: they stay as stored.
        EXPECT_EQ(held.volume_sustain, c.file_loop_start) << count;
        EXPECT_EQ(held.panning_loop_end, c.file_loop_start) << count;
    }
}

// Slots past sample_count must point at the one shared empty_sample, compared by address. Filled
// slots must hold samples of short_sample's length 4.
TEST(ModuleInstruments, SpareSlotsHoldTheSharedEmptySample) {
    for (int sample_count : {0, 1, 15, 16}) {
        XmInstrument instrument;
        instrument.samples.assign(sample_count, short_sample());
        SongPtr song = load_module(xm_write(module_with({instrument})));
        ASSERT_TRUE(song) << sample_count;
        const Instrument& held = song->instruments[0];
        EXPECT_EQ(held.sample_count, static_cast<uint32_t>(sample_count));
        for (int j = 0; j < MAX_INSTRUMENT_SAMPLES; ++j) {
            if (j < sample_count) {
                ASSERT_NE(held.samples[j], &empty_sample) << sample_count << ", slot " << j;
                EXPECT_EQ(held.samples[j]->length, 4u);
            } else {
                EXPECT_EQ(held.samples[j], &empty_sample) << sample_count << ", slot " << j;
            }
        }
    }
}

// Whatever the header size, the sample headers (or, without samples, the next instrument)
// start at the instrument's start plus its header size.
TEST(ModuleInstruments, TheHeaderSizeSaysWhereTheInstrumentHeaderEnds) {
    struct Case {
        int sample_count;
        uint32_t header_size;
    };
    // Header sizes below 263 (29, 40) and above it (1000, 300, 5000) are tried, with zero, one or
    // two samples.
    for (Case c : {Case{0, 29}, Case{0, 263}, Case{0, 40}, Case{0, 1000}, Case{1, 263},
                   Case{1, 300}, Case{2, 5000}}) {
        XmInstrument first;
        first.samples.assign(c.sample_count, short_sample());
        first.header_size = c.header_size;
        XmInstrument second;
        second.samples = {short_sample()};
        // The second instrument's values 10, 20, 30 and fadeout 5 differ from the first's. Reading
        // them back as 30 * 256 and a doubled 10 shows the loader reached the second instrument at
        // the offset the first's header size gives.
        second.samples[0].values = {10, 20, 30};
        second.fadeout = 5;
        SongPtr song = load_module(xm_write(module_with({first, second})));
        ASSERT_TRUE(song) << c.header_size;
        EXPECT_EQ(song->instruments[0].sample_count, static_cast<uint32_t>(c.sample_count));
        for (int j = 0; j < c.sample_count; ++j)
            EXPECT_EQ(song->instruments[0].samples[j]->data[3], 4 * 256) << c.header_size;
        EXPECT_EQ(song->instruments[1].fadeout, 10) << c.header_size;
        EXPECT_EQ(song->instruments[1].samples[0]->data[2], 30 * 256) << c.header_size;
    }
}

// An empty instrument list still loads, with an instrument_count of 0.
TEST(ModuleInstruments, NoInstrumentsAtAll) {
    SongPtr song = load_module(xm_write(module_with({})));
    ASSERT_TRUE(song);
    EXPECT_EQ(song->instrument_count, 0);
}

// The samples already loaded for earlier instruments are released (the sanitizer build
// checks that nothing leaks).
TEST(ModuleInstruments, MoreThan16SamplesFailTheLoad) {
    XmInstrument good;
    good.samples = {short_sample(), short_sample()};
    XmInstrument crowded;
    crowded.samples.assign(17, short_sample());
    std::string reason;
    // The reason counts instruments from 1, so the third instrument is named 3, and it states the
    // limit of 16.
    EXPECT_FALSE(load_module(xm_write(module_with({good, good, crowded})), &reason));
    EXPECT_EQ(reason, "instrument 3 has 17 samples, at most 16");
}

TEST(ModuleInstruments, AFileCutInsideAnInstrumentSaysWhich) {
    XmInstrument empty;
    XmInstrument full;
    full.samples = {short_sample(), short_sample()};
    XmLayout layout;
    // The layout receives the byte offset at which each instrument starts; the cases below cut the
    // file at or after these offsets.
    const std::vector<uint8_t> bytes = xm_write(module_with({full, empty, full}), &layout);
    // The uncut file loads, so each failure below comes from its cut alone.
    ASSERT_TRUE(load_module(bytes));
    struct Case {
        size_t size;
        const char* reason;
    };
    const size_t third = layout.instruments[2];
    // A cut at an instrument's first byte is already reported as inside that instrument. For the
    // third instrument, the cuts at +240 and +262 fall inside its 263-byte header, and those past
    // 263 fall inside its sample headers.
    const Case cases[] = {
        {layout.instruments[0], "file ends inside instrument 1"},
        {layout.instruments[0] + 2, "file ends inside instrument 1"},
        {layout.instruments[0] + 28, "file ends inside instrument 1"},
        {layout.instruments[0] + 100, "file ends inside instrument 1"},
        {layout.instruments[1] + 20, "file ends inside instrument 2"},
        {third - 1, "file ends inside instrument 2"}, // its header size runs past the end
        {third + 240, "file ends inside instrument 3"},
        {third + 262, "file ends inside instrument 3"},
        {third + 263 + 39, "file ends inside instrument 3"}, // inside the first sample header
        {third + 263 + 79, "file ends inside instrument 3"},
    };
    for (const Case& c : cases) {
        std::string reason;
        EXPECT_FALSE(load_module({bytes.begin(), bytes.begin() + c.size}, &reason)) << c.size;
        EXPECT_EQ(reason, c.reason) << c.size;
    }
}

TEST(ModuleInstruments, AHeaderSizePastTheEndOfTheFileFailsTheLoad) {
    for (int sample_count : {0, 1}) {
        // Each size reaches far beyond the file. Added to the instrument's start offset,
        // 0x7FFFFFFF overflows a signed 32-bit sum and 0xFFFFFFFF wraps an unsigned one. Each must
        // still be reported as the file ending inside instrument 1.
        for (uint32_t header_size : {100000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
            XmInstrument instrument;
            instrument.samples.assign(sample_count, short_sample());
            instrument.stored_header_size = header_size;
            std::string reason;
            EXPECT_FALSE(load_module(xm_write(module_with({instrument})), &reason));
            EXPECT_EQ(reason, "file ends inside instrument 1") << header_size;
        }
    }
}
