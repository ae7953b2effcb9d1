// Loading MOD files: each signature and the 15-sample original, the header's values, sample
// headers and data, periods as notes, each effect as the XM effect that plays alike, and files
// that are damaged or cut short.
#include <gtest/gtest.h>

#include <string>

#include "module/mod_cells.h"
#include "module/mod_loader.h"
#include "tests/support/mod_writer.h"
#include "tests/support/module_loading.h"
#include "tests/support/song_invariants.h"

namespace {

// Makes a sample of `words` two-byte words, the unit MOD headers count in, with signed byte values
// k * 7 - 100. Value 0 is -100, value 1 is -93 and value 5 is -65; the loaded song holds each
// value times 256.
ModSample ramp_sample(int words) {
    ModSample sample;
    for (int k = 0; k < 2 * words; ++k)
        sample.values.push_back(static_cast<int8_t>(k * 7 - 100));
    return sample;
}

// A module of `channels` channels with a note of sample 2 in the last channel of row 1.
ModModule marked_module(const std::string& signature, int channels) {
    ModModule module;
    module.signature = signature;
    module.channels = channels;
    module.samples = {ramp_sample(8), ramp_sample(4)};
    module.patterns.resize(1);
    // Period 428 loads as note 49 and sample 2. In the loaded song this cell sits at row *
    // channels + channel = channels + channels - 1.
    mod_set_cell(module.patterns[0], channels, 1, channels - 1, {428, 2, 0, 0});
    return module;
}

// Loads the written bytes and, when that succeeds, requires song_invariant_fault to find nothing;
// a failed load reports the loader's reason.
SongPtr load_checked(const ModModule& module, std::string* warning = nullptr) {
    std::string reason;
    SongPtr song = load_module(mod_write(module), &reason, {}, warning);
    EXPECT_TRUE(song) << reason;
    if (song) EXPECT_EQ(song_invariant_fault(*song), "");
    return song;
}

} // namespace

TEST(ModLoader, EachSignatureNamesItsChannels) {
    struct Case {
        const char* signature;
        int channels;
        const char* format;
    } cases[] = {
        {"M.K.", 4, "MOD, 4 channels (M.K.)"},   {"M!K!", 4, "MOD, 4 channels (M!K!)"},
        {"FLT4", 4, "MOD, 4 channels (FLT4)"},   {"4CHN", 4, "MOD, 4 channels (4CHN)"},
        {"1CHN", 1, "MOD, 1 channel (1CHN)"},    {"2CHN", 2, "MOD, 2 channels (2CHN)"},
        {"6CHN", 6, "MOD, 6 channels (6CHN)"},   {"9CHN", 9, "MOD, 9 channels (9CHN)"},
        {"10CH", 10, "MOD, 10 channels (10CH)"}, {"15CH", 15, "MOD, 15 channels (15CH)"},
        {"32CH", 32, "MOD, 32 channels (32CH)"}, {"CD81", 8, "MOD, 8 channels (CD81)"},
        {"OKTA", 8, "MOD, 8 channels (OKTA)"},
    };
    for (const Case& c : cases) {
        SongPtr song = load_checked(marked_module(c.signature, c.channels));
        ASSERT_TRUE(song) << c.signature;
        EXPECT_EQ(song->channel_count, c.channels) << c.signature;
        EXPECT_STREQ(song->format, c.format);
        // Each of these signatures uses the 31-sample layout, so the song has 31 instruments even
        // though only two samples hold data.
        EXPECT_EQ(song->instrument_count, 31) << c.signature;
        const Cell& marked = song->patterns[0].cells[c.channels + c.channels - 1];
        EXPECT_EQ(marked.note, 49) << c.signature;
        EXPECT_EQ(marked.instrument, 2) << c.signature;
        // The data of sample 2 follows that of sample 1, after the one pattern.
        EXPECT_EQ(song->instruments[1].samples[0]->data[1], (7 - 100) * 256) << c.signature;
    }
}

TEST(ModLoader, OtherBytesWhereTheSignatureStandsAreNoModule) {
    // These stand where a signature would but name no known layout: a channel count of 0 or above
    // 32, or a tag close to a known one. Each gets the generic reason, not a header fault.
    for (const char* signature : {"M.K ", "33CH", "0CHN", "00CH", "9CH ", "XM!!"}) {
        std::string reason;
        EXPECT_FALSE(load_module(mod_write(marked_module(signature, 4)), &reason)) << signature;
        EXPECT_EQ(reason, "not an XM or MOD module") << signature;
    }
}

// Startrekker's 8 channels: each pattern is stored as two patterns of 4 channels, and the
// order table names the first of each pair.
TEST(ModLoader, Flt8PatternsAreStoredInPairs) {
    ModModule module = marked_module("FLT8", 4);
    // Stored patterns 0 and 1 make song pattern 0, and stored 2 and 3 make song pattern 1, so
    // orders 2 and 0 load as 1 and 0.
    module.orders = {2, 0};
    module.patterns.resize(4);
    // Period 214 is note 61. It sits at row 5, channel 2 of the second pattern of pair 1, which
    // becomes channel 4 + 2 = 6 of song pattern 1.
    mod_set_cell(module.patterns[3], 4, 5, 2, {214, 1, 0, 0});
    SongPtr song = load_checked(module);
    ASSERT_TRUE(song);
    EXPECT_EQ(song->channel_count, 8);
    EXPECT_EQ(song->pattern_count, 2);
    EXPECT_EQ(song->order_table[0], 1);
    EXPECT_EQ(song->order_table[1], 0);
    EXPECT_EQ(song->patterns[0].cells[8 + 3].note, 49);     // stored pattern 0, channel 3
    EXPECT_EQ(song->patterns[1].cells[5 * 8 + 6].note, 61); // stored pattern 3, channel 2
}

TEST(ModLoader, TheFifteenSampleOriginalIsKnownByItsHeader) {
    // An empty signature writes the 15-sample layout, with offsets the cases below rely on: a
    // 20-byte title, 15 sample headers of 30 bytes each, song length at 470, orders from 472 and
    // the first pattern at 600.
    ModModule module = marked_module("", 4);
    module.orders = {0, 1, 0};
    module.patterns.resize(2);
    SongPtr song = load_checked(module);
    ASSERT_TRUE(song);
    EXPECT_STREQ(song->format, "MOD, 4 channels (15 samples)");
    EXPECT_EQ(song->instrument_count, 15);
    // Row 1, channel 3 of a 4-channel pattern is cell 4 + 3.
    EXPECT_EQ(song->patterns[0].cells[4 + 3].note, 49);
    EXPECT_EQ(song->instruments[1].samples[0]->data[1], (7 - 100) * 256);

    // Without a signature, a header that makes no sense as one is no module.
    struct Case {
        const char* what;
        void (*change)(std::vector<uint8_t>&);
    } cases[] = {
        {"a volume above 64", [](std::vector<uint8_t>& f) { f[20 + MOD_SAMPLE_VOLUME_AT] = 65; }},
        {"a finetune byte above 15",
         [](std::vector<uint8_t>& f) { f[50 + MOD_SAMPLE_FINETUNE_AT] = 0x20; }},
        {"a control character in the title", [](std::vector<uint8_t>& f) { f[3] = 7; }},
        {"song length 0", [](std::vector<uint8_t>& f) { f[470] = 0; }},
        {"song length 129", [](std::vector<uint8_t>& f) { f[470] = 129; }},
        {"an order of 128", [](std::vector<uint8_t>& f) { f[472 + 100] = 128; }},
        {"a period that is no note", [](std::vector<uint8_t>& f) { f[601] = 5; }},
        {"a sample number above 15", [](std::vector<uint8_t>& f) { f[600] |= 0x10; }},
        {"a pattern the file lacks", [](std::vector<uint8_t>& f) { f.resize(600 + 1024 + 1000); }},
    };
    // Each case edits one field of an otherwise valid file. Byte 600 starts the first cell of
    // pattern 0, and setting 0x10 there makes its sample number 16 or more. Byte 601 is the low
    // byte of that empty cell's period. Cutting at 600 + 1024 + 1000 leaves pattern 1, which the
    // orders name, incomplete.
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = mod_write(module);
        c.change(bytes);
        std::string reason;
        EXPECT_FALSE(load_module(bytes, &reason)) << c.what;
        EXPECT_EQ(reason, "not an XM or MOD module") << c.what;
    }
}

TEST(ModLoader, HeaderValuesLandInTheSongAsFastTracker2PlaysThem) {
    // 8CHN is the nCHN form with 8 channels, so the panning table below covers 8 channels.
    ModModule module = marked_module("8CHN", 8);
    module.title = "the title";
    module.orders = {1, 0, 1};
    module.restart = 1;
    module.orders.resize(10, 0);
    module.orders[9] = 2; // beyond the song's end, yet stored: 3 patterns precede the samples
    module.song_length = 3;
    module.patterns.resize(3);
    SongPtr song = load_checked(module);
    ASSERT_TRUE(song);
    EXPECT_STREQ(song->title, "the title");
    EXPECT_EQ(song->song_length, 3);
    EXPECT_EQ(song->restart_position, 1);
    EXPECT_EQ(song->pattern_count, 3);
    // The 3 orders inside the song length reach pattern 1 at most, so 2 patterns are used. The 3
    // stored patterns give pattern_count 3.
    EXPECT_EQ(song->used_pattern_count, 2);
    // MOD notes come from Amiga periods, so the linear-frequency flag stays clear; speed, BPM and
    // global volume are the loader's fixed values.
    EXPECT_EQ(song->flags & SONG_LINEAR_FREQUENCIES, 0);
    EXPECT_EQ(song->default_speed, 6);
    EXPECT_EQ(song->default_bpm, 125);
    EXPECT_EQ(song->default_global_volume, 64);
    EXPECT_EQ(song->instruments[1].samples[0]->data[1], (7 - 100) * 256);
    EXPECT_TRUE(song->panning_by_channel);
    // Channels pan left, right, right, left, and the pattern repeats every four channels.
    const uint8_t heard[8] = {PANNING_LEFT, PANNING_RIGHT, PANNING_RIGHT, PANNING_LEFT,
                              PANNING_LEFT, PANNING_RIGHT, PANNING_RIGHT, PANNING_LEFT};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(song->channel_panning[c], heard[c]) << c;
    // Each of the 31 instruments, including those without data, has one sample and no envelopes,
    // and maps the first and last of the 96 notes to that sample.
    for (int i = 0; i < 31; ++i) {
        const Instrument& instrument = song->instruments[i];
        EXPECT_EQ(instrument.sample_count, 1u) << i;
        EXPECT_EQ(instrument.volume_envelope_flags | instrument.panning_envelope_flags, 0) << i;
        EXPECT_EQ(instrument.sample_map[0], 0) << i;
        EXPECT_EQ(instrument.sample_map[95], 0) << i;
    }
}

TEST(ModLoader, RestartPositionsBeyondTheSongRestartAtItsStart) {
    // With a song length of 3, every restart value here is 3 or more, so each falls back to 0.
    for (uint8_t restart : {127, 120, 3, 200}) {
        ModModule module = marked_module("M.K.", 4);
        module.orders = {0, 0, 0};
        module.restart = restart;
        SongPtr song = load_checked(module);
        ASSERT_TRUE(song);
        EXPECT_EQ(song->restart_position, 0) << int{restart};
    }
}

TEST(ModLoader, SampleHeadersInTheSongModelsUnits) {
    struct Case {
        const char* what;
        uint16_t words, loop_start, loop_length;
        uint8_t finetune, volume;
        uint8_t loop_type;
        uint32_t kept_loop_start, kept_loop_length;
        int8_t kept_finetune;
        uint8_t kept_volume;
    } cases[] = {
        {"no loop", 100, 0, 1, 0, 64, LOOP_NONE, 0, 200, 0, 64},
        {"loop length 0 is no loop", 100, 10, 0, 0, 64, LOOP_NONE, 0, 200, 0, 64},
        {"the shortest loop: two words", 100, 10, 2, 0, 64, LOOP_FORWARD, 20, 4, 0, 64},
        {"a loop over the whole sample", 100, 0, 100, 0, 64, LOOP_FORWARD, 0, 200, 0, 64},
        {"a loop past the end is cut there", 100, 60, 80, 0, 64, LOOP_FORWARD, 120, 80, 0, 64},
        {"a loop beyond the end is none", 100, 100, 10, 0, 64, LOOP_NONE, 0, 200, 0, 64},
        {"finetune +7", 10, 0, 1, 7, 40, LOOP_NONE, 0, 20, 112, 40},
        {"finetune -8", 10, 0, 1, 8, 40, LOOP_NONE, 0, 20, -128, 40},
        {"finetune -1", 10, 0, 1, 15, 40, LOOP_NONE, 0, 20, -16, 40},
        {"the high nibble of the finetune is not read", 10, 0, 1, 0xF1, 40, LOOP_NONE, 0, 20, 16,
         40},
        {"a volume above 64 plays at 64", 10, 0, 1, 0, 99, LOOP_NONE, 0, 20, 0, 64},
    };
    // Lengths and loop values are stored in words and kept in bytes, so a loop start of 10 words
    // becomes 20. A loop from byte 120 is cut to the 80 bytes left of 200. A loop starting at the
    // end is none. Without a loop, the loop length is the whole sample. The finetune nibble is
    // read as signed times 16: 7 gives 112, 8 gives -128, 15 gives -16.
    for (const Case& c : cases) {
        ModModule module = marked_module("M.K.", 4);
        ModSample sample = ramp_sample(c.words);
        sample.loop_start = c.loop_start;
        sample.loop_length = c.loop_length;
        sample.finetune = c.finetune;
        sample.volume = c.volume;
        sample.name = "named";
        // The test sample replaces both of marked_module's samples, so it is instrument 0.
        module.samples = {sample};
        SongPtr song = load_checked(module);
        ASSERT_TRUE(song) << c.what;
        const Sample& loaded = *song->instruments[0].samples[0];
        EXPECT_EQ(loaded.length, 2u * c.words) << c.what;
        EXPECT_EQ(loaded.loop_type, c.loop_type) << c.what;
        EXPECT_EQ(loaded.loop_start, c.kept_loop_start) << c.what;
        EXPECT_EQ(loaded.loop_length, c.kept_loop_length) << c.what;
        EXPECT_EQ(loaded.finetune, c.kept_finetune) << c.what;
        EXPECT_EQ(loaded.volume, c.kept_volume) << c.what;
        EXPECT_EQ(loaded.relative_note, 0) << c.what;
        EXPECT_STREQ(loaded.name, "named");
        // The sample's name is copied to its instrument as well.
        EXPECT_STREQ(song->instruments[0].name, "named");
        // The bytes are the values themselves, not differences; the guard repeats the loop's
        // first value.
        EXPECT_EQ(loaded.data[0], -100 * 256) << c.what;
        // Value 5 is 5 * 7 - 100 = -65, scaled by 256.
        EXPECT_EQ(loaded.data[5], (35 - 100) * 256) << c.what;
        if (c.loop_type == LOOP_FORWARD)
            EXPECT_EQ(loaded.data[loaded.loop_start + loaded.loop_length],
                      loaded.data[loaded.loop_start])
                << c.what;
    }
}

TEST(ModLoader, PeriodsBecomeTheNearestNote) {
    struct Case {
        int period;
        uint8_t note;
    } cases[] = {
        {0, 0},    {856, 37}, {428, 49}, {214, 61},  {113, 72}, {1712, 25}, {57, 84},
        {430, 49}, {416, 49}, {415, 50}, {4095, 25}, {1, 84},   {907, 36},  {808, 38},
    };
    // Period 428 is note 49, and each halving of the period is 12 notes higher (856 gives 37, 214
    // gives 61). A period between notes goes to the nearer one, so 416 is still 49 but 415 is 50.
    // Periods past either end give notes 25 and 84, and period 0 is no note.
    for (Case c : cases)
        EXPECT_EQ(mod_note(c.period), c.note) << c.period;
}

TEST(ModLoader, EachEffectBecomesTheXmEffectThatPlaysAlike) {
    struct Case {
        const char* what;
        uint8_t effect, param;
        uint8_t kept_effect, kept_param;
    } cases[] = {
        {"arpeggio", 0x0, 0x37, 0x0, 0x37},
        {"portamento up", 0x1, 0x05, 0x1, 0x05},
        {"portamento up 0 has no memory", 0x1, 0x00, 0x0, 0x00},
        {"portamento down", 0x2, 0x10, 0x2, 0x10},
        {"portamento down 0 has no memory", 0x2, 0x00, 0x0, 0x00},
        {"tone portamento 0 goes on", 0x3, 0x00, 0x3, 0x00},
        {"vibrato 0 goes on", 0x4, 0x00, 0x4, 0x00},
        {"tone portamento + volume slide", 0x5, 0x02, 0x5, 0x02},
        {"tone portamento + volume slide 0: the portamento alone", 0x5, 0x00, 0x3, 0x00},
        {"vibrato + volume slide", 0x6, 0x20, 0x6, 0x20},
        {"vibrato + volume slide 0: the vibrato alone", 0x6, 0x00, 0x4, 0x00},
        {"tremolo", 0x7, 0x44, 0x7, 0x44},
        {"panning from the left", 0x8, 0x00, 0x8, PANNING_LEFT},
        {"panning to the right", 0x8, 0xFF, 0x8, PANNING_RIGHT},
        {"panning at the centre", 0x8, 0x80, 0x8, 0x7F},
        {"sample offset", 0x9, 0x04, 0x9, 0x04},
        {"volume slide", 0xA, 0x0F, 0xA, 0x0F},
        {"volume slide 0 has no memory", 0xA, 0x00, 0x0, 0x00},
        {"position jump", 0xB, 0x03, 0xB, 0x03},
        {"set volume", 0xC, 0x20, 0xC, 0x20},
        {"set volume above 64 sets 64", 0xC, 0x50, 0xC, 0x40},
        {"pattern break", 0xD, 0x12, 0xD, 0x12},
        {"the filter has nothing to act on", 0xE, 0x01, 0x0, 0x00},
        {"fine portamento up", 0xE, 0x13, 0xE, 0x13},
        {"fine portamento up 0 has no memory", 0xE, 0x10, 0x0, 0x00},
        {"fine portamento down 0 has no memory", 0xE, 0x20, 0x0, 0x00},
        {"glissando", 0xE, 0x31, 0xE, 0x31},
        {"vibrato waveform", 0xE, 0x41, 0xE, 0x41},
        {"pattern loop", 0xE, 0x62, 0xE, 0x62},
        {"coarse panning, mirrored like 8xx", 0xE, 0x83, 0x8, PANNING_LEFT - 0x30},
        {"retrigger", 0xE, 0x93, 0xE, 0x93},
        {"fine volume slide up", 0xE, 0xA2, 0xE, 0xA2},
        {"fine volume slide up 0 has no memory", 0xE, 0xA0, 0x0, 0x00},
        {"fine volume slide down 0 has no memory", 0xE, 0xB0, 0x0, 0x00},
        {"note cut", 0xE, 0xC2, 0xE, 0xC2},
        {"note delay", 0xE, 0xD3, 0xE, 0xD3},
        {"pattern delay", 0xE, 0xE2, 0xE, 0xE2},
        {"speed", 0xF, 0x03, 0xF, 0x03},
        {"tempo", 0xF, 0x7D, 0xF, 0x7D},
        {"speed 0 does nothing", 0xF, 0x00, 0x0, 0x00},
    };
    for (const Case& c : cases) {
        // The bytes hold period 0x1AC = 428 (note 49) and sample 3, taken from the high nibbles of
        // the first and third bytes. The effect is the third byte's low nibble and the parameter
        // is the fourth byte.
        const uint8_t bytes[4] = {0x01, 0xAC, static_cast<uint8_t>(0x30 | c.effect), c.param};
        Cell cell = mod_cell(bytes, 31);
        EXPECT_EQ(cell.note, 49) << c.what;
        EXPECT_EQ(cell.instrument, 3) << c.what;
        // A MOD cell has no volume column, so this is 0 in every case.
        EXPECT_EQ(cell.volume, 0) << c.what;
        // Effects whose parameter 0 would recall a remembered value in XM come out as effect 0
        // with parameter 0, which does nothing. 5xx and 6xx with 0 keep only their portamento or
        // vibrato. E8x is expected like 8xx with parameter x times 0x10.
        EXPECT_EQ(cell.effect, c.kept_effect) << c.what;
        EXPECT_EQ(cell.param, c.kept_param) << c.what;
    }
}

TEST(ModLoader, SampleNumbersBeyondTheSamplesAreNone) {
    struct Case {
        uint8_t first, third;
        int sample_count;
        uint8_t instrument;
    } cases[] = {{0x10, 0xF0, 31, 31},
                 {0x20, 0x00, 31, 0},
                 {0xF0, 0x10, 31, 0},
                 {0x00, 0xF0, 15, 15},
                 {0x10, 0x00, 15, 0}};
    // The sample number's high nibble comes from the first byte and its low nibble from the third,
    // so 0x10 with 0xF0 is 31 and 0xF0 with 0x10 is 241. Numbers above the sample count become 0:
    // 32 with 31 samples, 16 with 15.
    for (Case c : cases) {
        const uint8_t bytes[4] = {c.first, 0, c.third, 0};
        EXPECT_EQ(mod_cell(bytes, c.sample_count).instrument, c.instrument)
            << int{c.first} << " " << int{c.third};
    }
}

TEST(ModLoader, AFileCutShortPlaysWhatItHoldsWithOneWarning) {
    ModModule module = marked_module("M.K.", 4);
    module.orders = {0, 1};
    module.patterns.resize(2);
    module.samples = {ramp_sample(100), ramp_sample(100), ramp_sample(100)};
    const std::vector<uint8_t> whole = mod_write(module);
    // A 4-channel pattern is 64 rows of 4 cells of 4 bytes, 1024 bytes, and both patterns follow
    // the 1084-byte header; each sample then takes 200 bytes.
    const size_t samples_at = 1084 + 2 * 1024;
    struct Case {
        size_t size;
        const char* warning;
        int16_t third_first; // the last sample's first value: silence where the file ends
    } cases[] = {
        {whole.size(), "", -100 * 256},
        {whole.size() - 1, "file ends inside sample 3; the rest is silent", -100 * 256},
        {samples_at + 250, "file ends inside sample 2; the rest is silent", 0},
        {samples_at, "file ends inside sample 1; the rest is silent", 0},
        {1084 + 1024 + 10, "file ends inside pattern 1; the rest is silent", 0},
        {1084, "file ends inside pattern 0; the rest is silent", 0},
    };
    for (const Case& c : cases) {
        std::string reason;
        std::string warning;
        SongPtr song = load_module(cut_to(whole, c.size), &reason, {}, &warning);
        ASSERT_TRUE(song) << c.size << ": " << reason;
        EXPECT_EQ(song_invariant_fault(*song), "") << c.size;
        EXPECT_EQ(warning, c.warning) << c.size;
        // Patterns that are cut short or missing still count, so pattern_count stays 2.
        EXPECT_EQ(song->pattern_count, 2) << c.size;
        // Silence stands in for the data the file lacks: the samples keep their lengths.
        const Sample& third = *song->instruments[2].samples[0];
        EXPECT_EQ(third.length, 200u) << c.size;
        // A cut at samples_at + 250 falls 50 bytes into sample 2, leaving all of sample 3 silent.
        // A cut one byte before the end still holds sample 3's first value.
        EXPECT_EQ(third.data[0], c.third_first) << c.size;
    }
    // Where a cut pattern ends, its rows stop: the mark on row 1 of pattern 0 is kept.
    SongPtr cut = load_module(cut_to(whole, 1084 + 2 * 16 + 4));
    ASSERT_TRUE(cut);
    // Row 1, channel 3 is cell 7.
    EXPECT_EQ(cut->patterns[0].cells[7].note, 49);
}

TEST(ModLoader, DamagedHeadersAreRejectedWithTheirReason) {
    ModModule module = marked_module("M.K.", 4);
    std::vector<uint8_t> bytes = mod_write(module);
    // Byte 950 is the song length of the 31-sample layout: 20 title bytes plus 31 headers of 30
    // bytes. Because the signature is valid, the loader gives the specific reason.
    bytes[950] = 0;
    std::string reason;
    EXPECT_FALSE(load_module(bytes, &reason));
    EXPECT_EQ(reason, "song length 0");
    // Without its signature's bytes, a file is nothing known.
    EXPECT_FALSE(load_module(cut_to(mod_write(module), 1083), &reason));
    EXPECT_EQ(reason, "not an XM or MOD module");
}

TEST(ModLoader, TheFirstBytesTellWhetherAFileCanBeAModule) {
    const std::vector<uint8_t> mod = mod_write(marked_module("M.K.", 4));
    const std::vector<uint8_t> old = mod_write(marked_module("", 4));
    std::vector<uint8_t> text(2000, 'a');
    struct Case {
        const char* what;
        const std::vector<uint8_t>& bytes;
        size_t size;
        bool could;
    } cases[] = {
        {"a MOD before its signature", mod, 1000, true},
        {"a MOD with its signature", mod, 1084, true},
        {"a 15-sample original's header", old, 600, true},
        {"a 15-sample original's first pattern", old, 1624, true},
        {"text too short to tell", text, 500, true},
        {"text up to where a signature would stand", text, 1084, false},
    };
    // The 15-sample original's first pattern ends at 600 + 1024 = 1624, and that prefix can still
    // be a module.
    for (const Case& c : cases)
        EXPECT_EQ(module_could_start(c.bytes.data(), c.size), c.could) << c.what;
    // Text can start a MOD until the bytes where its signature would stand.
    for (size_t size = 0; size <= text.size(); ++size)
        EXPECT_EQ(module_could_start(text.data(), size), size < 1084) << size;
}
