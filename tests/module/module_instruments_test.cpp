// Loading instruments: header values, envelopes, sample slots, header sizes, instruments with
// more samples than they can hold, and files that end inside an instrument.
#include <gtest/gtest.h>

#include <array>
#include <numeric>

#include "module/xm_writer.h"
#include "tests/support/module_loading.h"

namespace {

// Four values, so a loaded sample has length 4 and each value comes back scaled by 256: value 4 is
// read back as data[3] == 1024 in the tests below.
XmSample short_sample() {
    XmSample sample;
    sample.values = {1, 2, 3, 4};
    return sample;
}

// Every test module gets one default pattern, and the instruments are moved in in the order given,
// so vector index i is song->instruments[i].
XmModule module_of_instruments(std::vector<XmInstrument> instruments) {
    XmModule module;
    module.patterns.resize(1);
    module.instruments = std::move(instruments);
    return module;
}

} // namespace

TEST(ModuleInstruments, HeaderValuesLandInTheInstrument) {
    XmInstrument instrument;
    instrument.samples = {short_sample(), short_sample(), short_sample()};
    // Maps note k to sample k, then points note 95 at sample 2. Entries above 2 name samples that
    // do not exist, and the loop below expects them kept as written: note 94 still maps to 94 with
    // only 3 samples.
    std::iota(instrument.sample_map.begin(), instrument.sample_map.end(), 0);
    instrument.sample_map[95] = 2;
    // The field order is points, an unset optional, sustain, loop start, loop end, flags. The
    // expectations confirm it: sustain 1, loop 0..2, flags 7, and for panning 2, 1..3, 5.
    instrument.volume_envelope = {{{0, 64}, {10, 32}, {300, 0}}, std::nullopt, 1, 0, 2, 7};
    instrument.panning_envelope = {{{0, 0}, {5, 64}, {6, 32}, {20, 40}}, std::nullopt, 2, 1, 3, 5};
    instrument.vibrato_type = 3;
    instrument.vibrato_sweep = 20;
    instrument.vibrato_depth = 15;
    instrument.vibrato_rate = 40;
    instrument.fadeout = 1000;
    // Round trip: the writer builds the file bytes and the loader parses them. ASSERT_TRUE stops
    // the test before a null song is dereferenced.
    SongPtr song = load_module(xm_write(module_of_instruments({instrument})));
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
    // Fade-out is held doubled, so 1000 in the file becomes 2000.
    EXPECT_EQ(held.fadeout, 2000);
}

TEST(ModuleInstruments, FadeoutIsHeldDoubledWithin16Bits) {
    // Pairs of (file value, held value). The value is doubled while the result fits 16 bits:
    // 0x7FFF becomes 0xFFFE. Above that it saturates, so 0x8000, which would give 0x10000, is held
    // as 0xFFFF.
    const uint32_t cases[][2] = {
        {0, 0}, {1, 2}, {4096, 8192}, {0x7FFF, 0xFFFE}, {0x8000, 0xFFFF}, {0xFFFF, 0xFFFF},
    };
    for (auto [file, held] : cases) {
        XmInstrument instrument;
        instrument.samples = {short_sample()};
        instrument.fadeout = static_cast<uint16_t>(file);
        SongPtr song = load_module(xm_write(module_of_instruments({instrument})));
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
    // Each case gives the file's count, flags and loop start, then the held ones. Counts above 12
    // become 12 (13 → 12, 255 → 12). A loop start past the last point becomes the last index (200
    // with 12 points → 11, 9 with 5 → 4, also under flags 6). With fewer than 2 points the flags
    // are cleared (1 point, flags 1 → 0).
    const Case cases[] = {
        {0, 7, 0, 0, 0, 0},     {1, 1, 0, 1, 0, 0},   {2, 5, 1, 2, 5, 1},
        {12, 7, 11, 12, 7, 11}, {13, 1, 3, 12, 1, 3}, {255, 7, 200, 12, 7, 11},
        {5, 7, 9, 5, 7, 4},     {5, 6, 5, 5, 6, 4},   {3, 0, 2, 3, 0, 2},
    };
    for (const Case& c : cases) {
        XmInstrument instrument;
        instrument.samples = {short_sample()};
        // Both envelopes get the same file values, so one case checks both. Sustain and loop end
        // copy the loop start, so their unclamped values can be checked below.
        for (XmEnvelope* envelope : {&instrument.volume_envelope, &instrument.panning_envelope}) {
            envelope->point_count = c.file_count;
            envelope->flags = c.file_flags;
            envelope->loop_start = c.file_loop_start;
            envelope->loop_end = c.file_loop_start;
            envelope->sustain = c.file_loop_start;
        }
        SongPtr song = load_module(xm_write(module_of_instruments({instrument})));
        ASSERT_TRUE(song);
        const Instrument& held = song->instruments[0];
        // Widened to int so the failure message prints a number, not the character a uint8_t would
        // stream as.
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

TEST(ModuleInstruments, SpareSlotsHoldTheSharedEmptySample) {
    for (int sample_count : {0, 1, 15, 16}) {
        XmInstrument instrument;
        // assign copies the four-value sample into every slot in use. 0 leaves all slots spare,
        // and 16 fills every slot the instrument can hold.
        instrument.samples.assign(sample_count, short_sample());
        SongPtr song = load_module(xm_write(module_of_instruments({instrument})));
        ASSERT_TRUE(song) << sample_count;
        const Instrument& held = song->instruments[0];
        EXPECT_EQ(held.sample_count, static_cast<uint32_t>(sample_count));
        // Spare slots must point at the one shared empty_sample object, compared by address, not
        // at a copy of it.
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
    // Header sizes below, at and above 263 without samples, and larger ones with samples. Whatever
    // bytes lie between, the loader must continue at the instrument's start plus its header size.
    for (Case c : {Case{0, 29}, Case{0, 263}, Case{0, 40}, Case{0, 1000}, Case{1, 263},
                   Case{1, 300}, Case{2, 5000}}) {
        XmInstrument first;
        first.samples.assign(c.sample_count, short_sample());
        first.header_size = c.header_size;
        XmInstrument second;
        second.samples = {short_sample()};
        // The second instrument differs from the first (3 values, fade-out 5), so a read from the
        // wrong offset shows as a wrong fade-out or sample value.
        second.samples[0].values = {10, 20, 30};
        second.fadeout = 5;
        SongPtr song = load_module(xm_write(module_of_instruments({first, second})));
        ASSERT_TRUE(song) << c.header_size;
        EXPECT_EQ(song->instruments[0].sample_count, static_cast<uint32_t>(c.sample_count));
        for (int j = 0; j < c.sample_count; ++j)
            EXPECT_EQ(song->instruments[0].samples[j]->data[3], 4 * 256) << c.header_size;
        // The file's fade-out 5 doubles to 10.
        EXPECT_EQ(song->instruments[1].fadeout, 10) << c.header_size;
        EXPECT_EQ(song->instruments[1].samples[0]->data[2], 30 * 256) << c.header_size;
    }
}

// An instrument count of 0 loads as a song without instruments rather than failing.
TEST(ModuleInstruments, NoInstrumentsAtAll) {
    SongPtr song = load_module(xm_write(module_of_instruments({})));
    ASSERT_TRUE(song);
    EXPECT_EQ(song->instrument_count, 0);
}

// Trackers that let an instrument hold more samples write them all: the first 16 are kept,
// and the data of the others is read past (ADPCM ones by their packed size), so the next
// instrument is found where the file puts it. The real file this comes from has 23 empty ones.
TEST(ModuleInstruments, OnlyTheFirst16SamplesAreKept) {
    // A static local lets the captureless lambda reach the counter without capturing it. The
    // counter only counts calls for song index 1, the crowded instrument.
    static int hook_calls_for_the_crowded = 0;
    auto count = [](void*, int16_t*, int32_t, int32_t, int32_t instrument, int32_t) {
        if (instrument == 1) hook_calls_for_the_crowded++;
    };
    std::array<int8_t, 16> deltas{};
    std::iota(deltas.begin(), deltas.end(), 0);
    struct Case {
        int count;
        bool with_data;
    };
    // 17 and 23 samples both overflow the 16 slots. Without data, every sample has length 0.
    for (Case c : {Case{17, true}, Case{23, true}, Case{23, false}}) {
        XmInstrument crowded;
        for (int j = 0; j < c.count; ++j) {
            XmSample sample;
            // Sample j holds 1 + j % 3 copies of j + 1, so sample 5 is {6, 6, 6}. Each kept slot
            // can then be told apart by its length and first value.
            if (c.with_data) sample.values.assign(1 + j % 3, j + 1);
            // Samples 4, 17 and 20 are ADPCM. One is kept and two lie beyond the 16, so their data
            // must be passed over by packed size.
            if (j == 4 || j == 17 || j == 20) sample.adpcm_deltas = deltas;
            crowded.samples.push_back(sample);
        }
        XmInstrument next;
        next.samples = {short_sample()};
        next.samples[0].values = {10, 20, 30};
        next.fadeout = 5;
        XmInstrument good;
        good.samples = {short_sample()};
        // The crowded instrument sits between two others. It is index 1 in the song and
        // "instrument 2" in the one-based warning, and next follows it to check where reading
        // resumes.
        const std::vector<uint8_t> bytes = xm_write(module_of_instruments({good, crowded, next}));
        // Each file loads twice: once with an empty hook, whose fill tests false, and once with
        // the counting hook.
        for (SampleLoadHook hook : {SampleLoadHook{}, SampleLoadHook{count, nullptr}}) {
            hook_calls_for_the_crowded = 0;
            std::string warning;
            SongPtr song = load_module(bytes, nullptr, hook, &warning);
            ASSERT_TRUE(song) << c.count;
            EXPECT_EQ(warning, "instrument 2 has " + std::to_string(c.count) +
                                   " samples; the first 16 are kept");
            const Instrument& held = song->instruments[1];
            ASSERT_EQ(held.sample_count, 16u);
            for (int j = 0; j < 16; ++j) {
                ASSERT_EQ(held.samples[j]->length, c.with_data ? 1u + j % 3 : 0u) << j;
                // Data is compared only without a hook; with one, the test checks the call count
                // instead.
                if (c.with_data && !hook.fill) {
                    EXPECT_EQ(held.samples[j]->data[0], (j + 1) * 256) << j;
                }
            }
            // The hook is called once per kept sample with data. It is never called for samples
            // past 16, nor for empty ones.
            EXPECT_EQ(hook_calls_for_the_crowded, hook.fill && c.with_data ? 16 : 0);
            // next still loads whole (fade-out 5 → 10), which shows reading resumed right after
            // the passed-over samples.
            EXPECT_EQ(song->instruments[2].fadeout, 10) << c.count;
            ASSERT_EQ(song->instruments[2].sample_count, 1u) << c.count;
            if (!hook.fill) {
                EXPECT_EQ(song->instruments[2].samples[0]->data[2], 30 * 256);
            }
        }
    }
}

// A file that ends inside an instrument's header or sample headers holds none of its data:
// that instrument is empty, and so is every one after it. A file that ends exactly where an
// instrument would start is complete (trackers leave out the empty instruments at the end of
// the list): no warning.
TEST(ModuleInstruments, AFileCutBeforeTheSampleDataLeavesTheInstrumentEmpty) {
    XmInstrument empty;
    XmInstrument full;
    full.samples = {short_sample(), short_sample()};
    full.fadeout = 7;
    // Two points with sustain 0, loop 1..1 and flags 1. The flags survive the load, so they mark
    // an instrument that loaded whole.
    full.volume_envelope = {{{0, 64}, {10, 0}}, std::nullopt, 0, 0, 1, 1};
    XmOffsets offsets;
    const std::vector<uint8_t> bytes = xm_write(module_of_instruments({full, empty, full}), &offsets);
    ASSERT_TRUE(load_module(bytes));
    struct Case {
        size_t size;
        int complete; // instruments that load whole
        const char* warning;
    };
    const size_t third = offsets.instruments[2];
    // Each case gives the cut size, the count of leading instruments that load whole, and the
    // warning. Cuts exactly at an instrument's start give no warning. Cuts past a start empty that
    // instrument and all after it. third + 262 is still inside the header, and the sample headers
    // begin at third + 263.
    const Case cases[] = {
        {offsets.instruments[0], 0, ""},
        {offsets.instruments[0] + 2, 0, "file ends inside instrument 1; the rest is silent"},
        {offsets.instruments[0] + 28, 0, "file ends inside instrument 1; the rest is silent"},
        {offsets.instruments[0] + 100, 0, "file ends inside instrument 1; the rest is silent"},
        {offsets.instruments[1], 1, ""},
        {offsets.instruments[1] + 20, 1, "file ends inside instrument 2; the rest is silent"},
        // Its header size runs past the end.
        {third - 1, 1, "file ends inside instrument 2; the rest is silent"},
        {third, 2, ""},
        {third + 240, 2, "file ends inside instrument 3; the rest is silent"},
        {third + 262, 2, "file ends inside instrument 3; the rest is silent"},
        // Inside the first sample header, inside the second.
        {third + 263 + 39, 2, "file ends inside instrument 3; the rest is silent"},
        {third + 263 + 79, 2, "file ends inside instrument 3; the rest is silent"},
    };
    for (const Case& c : cases) {
        std::string warning;
        SongPtr song = load_module(cut_to(bytes, c.size), nullptr, {}, &warning);
        ASSERT_TRUE(song) << c.size;
        EXPECT_EQ(warning, c.warning) << c.size;
        // Instruments after the cut still exist, empty, so the count stays 3.
        ASSERT_EQ(song->instrument_count, 3);
        for (int i = 0; i < 3; ++i) {
            const Instrument& held = song->instruments[i];
            // Instrument 1 is the empty one, so it never has samples. With complete 2, instrument
            // 0 is full, instrument 1 is empty, and instrument 2 is empty because of the cut.
            bool whole_full = i < c.complete && i != 1;
            EXPECT_EQ(held.sample_count, whole_full ? 2u : 0u) << c.size << ", instrument " << i;
            // The file's fade-out 7, doubled.
            EXPECT_EQ(held.fadeout, whole_full ? 14 : 0) << c.size << ", instrument " << i;
            EXPECT_EQ(held.volume_envelope_flags, whole_full ? 1 : 0) << c.size << ", " << i;
            for (int j = 0; j < MAX_INSTRUMENT_SAMPLES; ++j) {
                if (whole_full && j < 2)
                    EXPECT_EQ(held.samples[j]->data[3], 4 * 256) << c.size << ", " << i;
                else
                    EXPECT_EQ(held.samples[j], &empty_sample) << c.size << ", " << i << ", " << j;
            }
        }
    }
}

TEST(ModuleInstruments, AHeaderSizePastTheEndOfTheFileEndsTheFileThere) {
    for (int sample_count : {0, 1}) {
        // 100000 lies beyond this small file. 0x7FFFFFFF and 0xFFFFFFFF are the signed and
        // unsigned 32-bit maxima, where start plus size no longer fits in 32 bits; each must still
        // be read as running past the end.
        for (uint32_t header_size : {100000u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
            XmInstrument instrument;
            instrument.samples.assign(sample_count, short_sample());
            instrument.stored_header_size = header_size;
            instrument.fadeout = 3;
            std::string warning;
            SongPtr song =
                load_module(xm_write(module_of_instruments({instrument, instrument})), nullptr, {}, &warning);
            ASSERT_TRUE(song) << header_size;
            EXPECT_EQ(warning, "file ends inside instrument 1; the rest is silent") << header_size;
            // Both instruments come out empty, since the first header runs past the end and the
            // second is never reached.
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(song->instruments[i].sample_count, 0u) << header_size;
                EXPECT_EQ(song->instruments[i].fadeout, 0) << header_size;
            }
        }
    }
}
