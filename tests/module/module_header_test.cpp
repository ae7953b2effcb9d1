// Loading the file header: signature, counts, order table, header size, and the header values a
// malformed file may hold.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "module/stream.h"
#include "module/xm_layout.h"
#include "module/xm_writer.h"
#include "replay/tick_sequencer.h"
#include "tests/support/module_loading.h"

namespace {

// XmModule's defaults give 4 channels and a song length of 1, which the clamp cases below expect;
// only one pattern is added.
XmModule one_pattern_module() {
    XmModule module;
    module.patterns.resize(1);
    return module;
}

// A sample hook that writes nothing into the buffer it is given, passed to the one load here whose
// module has instruments.
void quiet_fill(void*, int16_t*, int32_t, int32_t, int32_t, int32_t) {}
const SampleLoadHook quiet_hook{quiet_fill, nullptr};

} // namespace

TEST(ModuleHeader, EveryByteOfTheSignatureCounts) {
    const std::vector<uint8_t> good = xm_write(one_pattern_module());
    ASSERT_TRUE(load_module(good));
    // The signature is 17 bytes long, and changing any single one must make the file unknown, not
    // a damaged XM.
    for (size_t k = 0; k < 17; ++k) {
        std::vector<uint8_t> bytes = good;
        bytes[k] ^= 0x20; // 'E' becomes 'e', the trailing blank becomes 0
        std::string reason;
        EXPECT_FALSE(load_module(bytes, &reason)) << "byte " << k;
        EXPECT_EQ(reason, "not an XM or MOD module") << "byte " << k;
    }
}

TEST(ModuleHeader, FilesTooShortForTheSignatureAreNotModules) {
    for (size_t size : {0, 1, 16}) {
        // Sizes 0, 1 and 16 are prefixes of the signature that stop before its 17th byte.
        std::vector<uint8_t> bytes(XM_SIGNATURE, XM_SIGNATURE + size);
        std::string reason;
        EXPECT_FALSE(load_module(bytes, &reason)) << size;
        EXPECT_EQ(reason, "not an XM or MOD module") << size;
    }
}

TEST(ModuleHeader, AWrongSignatureLeavesTheSongUntouched) {
    std::vector<uint8_t> bytes = xm_write(one_pattern_module());
    bytes[0] = 'X';
    MemoryBlob blob{bytes.data(), static_cast<int32_t>(bytes.size())};
    StreamHandle* stream = stream_open(MEMORY_STREAM_CALLBACKS, &blob);
    ASSERT_NE(stream, nullptr);
    // Zero-initialized, so any field song_load wrote before failing would show.
    Song song{};
    EXPECT_FALSE(song_load(&song, stream));
    stream_close(stream);
    // A loaded song gets global volume 64, so 0 shows that nothing from the header was applied.
    EXPECT_EQ(song.default_global_volume, 0);
    EXPECT_EQ(song.title[0], '\0');
    EXPECT_EQ(song.channel_count, 0);
}

TEST(ModuleHeader, HeaderValuesLandInTheSong) {
    XmModule module;
    module.orders = {2, 0, 1, 1};
    module.restart_position = 1;
    module.channels = 7;
    module.flags = 0;
    module.speed = 3;
    module.bpm = 140;
    module.patterns.resize(3);
    module.instruments.resize(2);
    SongPtr song = load_module(xm_write(module), nullptr, quiet_hook);
    ASSERT_TRUE(song);
    EXPECT_EQ(song->song_length, 4);
    EXPECT_EQ(song->restart_position, 1);
    EXPECT_EQ(song->channel_count, 7);
    EXPECT_EQ(song->instrument_count, 2);
    EXPECT_EQ(song->flags, 0);
    EXPECT_EQ(song->default_speed, 3);
    EXPECT_EQ(song->default_bpm, 140);
    EXPECT_EQ(song->order_table[0], 2);
    EXPECT_EQ(song->order_table[3], 1);
    // Entries past the song length of 4 are 0.
    EXPECT_EQ(song->order_table[4], 0);
    EXPECT_EQ(song->default_global_volume, 64);
    EXPECT_STREQ(song->format, "XM 1.04");
    // Unlike the MOD songs, XM songs leave panning_by_channel false.
    EXPECT_FALSE(song->panning_by_channel);
}

// The first pattern starts at 60 + header size: a note in it shows that it was found.
TEST(ModuleHeader, TheFirstPatternStartsWhereTheHeaderSizeSays) {
    struct Case {
        uint32_t header_size;
        int orders_kept; // entries of the order table that come from the header
    };
    // The header size counts from byte 60 and includes 20 fixed bytes before the orders. So 276
    // holds all 256 orders, larger sizes leave a gap that is skipped, and 24 or 21 hold 4 or 1
    // order. song_length is capped at the orders the header holds.
    for (Case c : {Case{276, 256}, Case{300, 256}, Case{1000, 256}, Case{24, 4}, Case{21, 1}}) {
        XmModule module = one_pattern_module();
        module.header_size = c.header_size;
        module.orders = {0, 0, 0, 0, 0, 0, 0, 0};
        module.song_length = static_cast<uint16_t>(std::min(c.orders_kept, 8));
        // The second cell of row 0 is channel 1, which the loaded pattern holds at index 1.
        module.patterns[0].cells = {XmCell{}, XmCell{.note = 49, .instrument = 1}}; // row 0, channel 1
        SongPtr song = load_module(xm_write(module));
        ASSERT_TRUE(song) << c.header_size;
        EXPECT_EQ(song->patterns[0].cells[1].note, 49) << c.header_size;
        EXPECT_EQ(song->patterns[0].cells[1].instrument, 1) << c.header_size;
    }
}

TEST(ModuleHeader, OrderEntriesBeyondAShortHeaderAreZero) {
    XmModule module = one_pattern_module();
    module.header_size = 22; // two orders; the pattern header follows at once
    module.orders = {0, 0};
    SongPtr song = load_module(xm_write(module));
    ASSERT_TRUE(song);
    for (int k = 2; k < 12; ++k)
        EXPECT_EQ(song->order_table[k], 0) << k;
}

TEST(ModuleHeader, MalformedHeadersAreRejectedWithTheirReason) {
    struct Case {
        const char* reason;
        std::function<void(XmModule&)> change;
    };
    const Case cases[] = {
        {"no channels", [](XmModule& m) { m.channels = 0; }},
        {"40 channels, at most 32", [](XmModule& m) { m.channels = 40; }},
        {"65535 channels, at most 32", [](XmModule& m) { m.channels = 0xFFFF; }},
        {"song length 0", [](XmModule& m) { m.song_length = 0; }},
        {"BPM 0", [](XmModule& m) { m.bpm = 0; }},
        {"header size 10, at least 20", [](XmModule& m) { m.header_size = 10; }},
        {"song length 3, but the header holds no orders",
         [](XmModule& m) {
             // Twenty bytes hold only the fixed fields, so no order fits and a song length of 3
             // cannot be met.
             m.header_size = 20;
             m.orders = {0, 0, 0};
         }},
        {"file ends inside the header", [](XmModule& m) { m.stored_header_size = 4000000000u; }},
        {"file ends inside the header", [](XmModule& m) { m.stored_header_size = 0x7FFFFFFF; }},
        {"file ends inside the header", [](XmModule& m) { m.stored_header_size = 1000; }},
    };
    // Header sizes that reach past the file's end all fail the same way, including 4000000000,
    // which does not fit in a signed 32-bit value.
    for (const Case& c : cases) {
        XmModule module = one_pattern_module();
        c.change(module);
        std::string reason;
        EXPECT_FALSE(load_module(xm_write(module), &reason)) << c.reason;
        EXPECT_EQ(reason, c.reason);
    }
}

TEST(ModuleHeader, AFileCutInsideTheHeaderIsRejected) {
    const std::vector<uint8_t> bytes = xm_write(one_pattern_module());
    // The default header ends at 60 + 276 = 336 bytes, so each size here cuts it, from just past
    // the signature to one byte short of its end.
    for (size_t size : {17, 59, 60, 63, 71, 72, 100, 335}) {
        std::string reason;
        EXPECT_FALSE(load_module({bytes.begin(), bytes.begin() + size}, &reason)) << size;
        EXPECT_EQ(reason, "file ends inside the header") << size;
    }
}

// Some writers store fewer orders than the song length counts: the song plays those it has.
TEST(ModuleHeader, ASongLongerThanTheOrdersItsHeaderHoldsPlaysThoseWithAWarning) {
    XmModule module;
    module.patterns.resize(2);
    module.header_size = 22;
    module.orders = {1, 0};
    module.song_length = 210;
    module.restart_position = 100;
    std::string warning;
    SongPtr song = load_module(xm_write(module), nullptr, {}, &warning);
    ASSERT_TRUE(song);
    EXPECT_EQ(warning, "song length 210, but the header holds 2 orders; those are played");
    EXPECT_EQ(song->song_length, 2);
    // The song is cut to the 2 orders the header holds, so the restart of 100 is beyond it and
    // becomes 0.
    EXPECT_EQ(song->restart_position, 0);
    EXPECT_EQ(song->order_table[0], 1);
    EXPECT_EQ(song->order_table[1], 0);
    EXPECT_EQ(song->used_pattern_count, 2);
}

TEST(ModuleHeader, OutOfRangeHeaderValuesAreClampedToPlayableOnes) {
    struct Case {
        const char* what;
        std::function<void(XmModule&)> change;
        int song_length;
        int restart_position;
        int channel_count;
    };
    const Case cases[] = {
        {"32 channels are the most", [](XmModule& m) { m.channels = 32; }, 1, 0, 32},
        {"a song longer than the order table plays its 256 entries",
         [](XmModule& m) { m.song_length = 300; }, 256, 0, 4},
        {"a length of 0xFFFF is not negative", [](XmModule& m) { m.song_length = 0xFFFF; }, 256, 0,
         4},
        {"restart at the song length restarts at 0",
         [](XmModule& m) {
             m.orders = {0, 0, 0};
             m.restart_position = 3;
         },
         3, 0, 4},
        {"restart beyond the song length restarts at 0",
         [](XmModule& m) { m.restart_position = 0xFFFF; }, 1, 0, 4},
        {"the last order is a valid restart",
         [](XmModule& m) {
             m.orders = {0, 0, 0};
             m.restart_position = 2;
         },
         3, 2, 4},
    };
    // An oversized song length, 0xFFFF included, plays the table's 256 entries. A restart at or
    // past the song length returns to 0, while song length - 1 is kept.
    for (const Case& c : cases) {
        XmModule module = one_pattern_module();
        c.change(module);
        std::string reason;
        SongPtr song = load_module(xm_write(module), &reason);
        ASSERT_TRUE(song) << c.what << ": " << reason;
        EXPECT_EQ(song->song_length, c.song_length) << c.what;
        EXPECT_EQ(song->restart_position, c.restart_position) << c.what;
        EXPECT_EQ(song->channel_count, c.channel_count) << c.what;
    }
}

// A header tempo beyond what a tracker can set plays at the nearest one, with one warning: a
// BPM of 5000 would make every tick last 0 whole milliseconds of song time.
TEST(ModuleHeader, AHeaderTempoOutsideTheTrackersRangeIsClampedWithAWarning) {
    struct Case {
        uint16_t speed, bpm;
        uint16_t kept_speed, kept_bpm;
    } cases[] = {
        {6, 125, 6, 125}, {1, 32, 1, 32}, {31, 255, 31, 255}, {6, 5000, 6, 255},
        {6, 31, 6, 32},   {0, 125, 1, 125}, {40, 125, 31, 125}, {0xFFFF, 0xFFFF, 31, 255},
    };
    // Speed and BPM are clamped separately, to 1..31 and 32..255: BPM 5000 plays at 255, speed 0
    // at 1 and speed 40 at 31.
    for (const Case& c : cases) {
        XmModule module = one_pattern_module();
        module.speed = c.speed;
        module.bpm = c.bpm;
        std::string warning;
        SongPtr song = load_module(xm_write(module), nullptr, {}, &warning);
        ASSERT_TRUE(song) << c.speed << " " << c.bpm;
        EXPECT_EQ(song->default_speed, c.kept_speed) << c.speed << " " << c.bpm;
        EXPECT_EQ(song->default_bpm, c.kept_bpm) << c.speed << " " << c.bpm;
        // A warning is expected exactly when either value was changed.
        bool clamped = c.speed != c.kept_speed || c.bpm != c.kept_bpm;
        EXPECT_EQ(warning.empty(), !clamped) << warning;
        if (clamped)
            EXPECT_EQ(warning, "header tempo speed " + std::to_string(c.speed) + ", BPM " +
                                   std::to_string(c.bpm) +
                                   " is outside speed 1..31, BPM 32..255: speed " +
                                   std::to_string(c.kept_speed) + ", BPM " +
                                   std::to_string(c.kept_bpm) + " are played");
    }
}

// Cells name instruments 1..128: the loader reads 128 and leaves the rest of the file alone.
TEST(ModuleHeader, InstrumentsBeyond128AreNotRead) {
    XmModule module = one_pattern_module();
    module.instruments.resize(128);
    module.instruments[127].samples.resize(1);
    module.instruments[127].fadeout = 300;
    // The header claims 200 instruments but only 128 are written. The 10 bytes of 0xFF after them
    // would be read as a 129th instrument if the loader went on.
    module.instrument_count = 200;
    std::vector<uint8_t> bytes = xm_write(module);
    bytes.resize(bytes.size() + 10, 0xFF); // not an instrument: never read
    SongPtr song = load_module(bytes);
    ASSERT_TRUE(song);
    EXPECT_EQ(song->instrument_count, 128);
    // The loader keeps twice the stored fadeout, so 600 shows that instrument 128 was read from
    // its own bytes.
    EXPECT_EQ(song->instruments[127].fadeout, 600);
}

TEST(ModuleHeader, UsedPatternsComeFromTheOrdersOfTheSong) {
    struct Case {
        const char* what;
        std::vector<uint8_t> orders;
        int song_length;
        int stored_patterns;
        int used_pattern_count;
        int pattern_count;
    };
    // 31 orders of pattern 3 with one 11 give 12 used patterns; making the last order 15 gives 16,
    // more than the 12 stored.
    std::vector<uint8_t> up_to_11(31, 3);
    up_to_11[17] = 11;
    std::vector<uint8_t> up_to_15 = up_to_11;
    up_to_15[30] = 15;
    const Case cases[] = {
        {"all stored patterns used", up_to_11, 31, 12, 12, 12},
        {"patterns used but not stored", up_to_15, 31, 12, 16, 16},
        {"stored patterns beyond the used ones", {0, 1}, 2, 5, 2, 5},
        {"orders past the song length do not count", {0, 1, 9}, 2, 2, 2, 2},
        {"no stored pattern at all", {4}, 1, 0, 5, 5},
    };
    for (const Case& c : cases) {
        XmModule module;
        module.orders = c.orders;
        module.song_length = static_cast<uint16_t>(c.song_length);
        module.patterns.resize(c.stored_patterns);
        SongPtr song = load_module(xm_write(module));
        ASSERT_TRUE(song) << c.what;
        EXPECT_EQ(song->used_pattern_count, c.used_pattern_count) << c.what;
        // pattern_count is the larger of the stored and used counts: 12 stored and 16 used give
        // 16, while 5 stored and 2 used give 5.
        EXPECT_EQ(song->pattern_count, c.pattern_count) << c.what;
        // Patterns the orders name but the file lacks are created with 64 rows, and the first five
        // bytes of each of their cells are zero.
        for (int i = c.stored_patterns; i < c.pattern_count; ++i) {
            const Pattern& pattern = song->patterns[i];
            ASSERT_EQ(pattern.rows, 64) << c.what << ", pattern " << i;
            for (int k = 0; k < 64 * module.channels; ++k)
                EXPECT_EQ(std::memcmp(&pattern.cells[k], "\0\0\0\0\0", 5), 0) << c.what;
        }
    }
}

// Order entries are bytes, so patterns from 256 on can never play: they are read past, and
// what follows them is still found.
TEST(ModuleHeader, PatternsBeyond255AreReadPastButNotKept) {
    XmModule module;
    module.patterns.resize(300);
    // Pattern 299, the last, holds a note, so it has data that must be read past.
    xm_set_cell(module.patterns[299], module.channels, 0, 0, {.note = 5});
    module.instruments.resize(1);
    module.instruments[0].samples.resize(1);
    module.instruments[0].fadeout = 77;
    SongPtr song = load_module(xm_write(module));
    ASSERT_TRUE(song);
    EXPECT_EQ(song->pattern_count, 256);
    // Fadeout 77 kept as 154 shows that the instrument after pattern 299 was found.
    EXPECT_EQ(song->instruments[0].fadeout, 154);
}
