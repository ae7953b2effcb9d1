// The XM writer's bytes: each field where the layout puts it, the values a description stores
// in place of the real ones, the forms of a cell, the sizes of headers, and sample data.
#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "module/xm_layout.h"
#include "module/xm_writer.h"

namespace {

// Reads size bytes from at as a little-endian unsigned number, taking the highest byte first and
// shifting left by 8 each time, so bytes {0x04, 0x01} read as 0x0104. bytes.at throws if the field
// runs past the end, so short output fails the test instead of reading beyond it. size must be at
// most 4 to fit the 32-bit result.
uint32_t le(const std::vector<uint8_t>& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int k = size - 1; k >= 0; --k)
        value = value << 8 | bytes.at(at + k);
    return value;
}

// Copies the field's bytes whole, padding NULs included, so a name field compares against field()
// byte for byte.
std::string text(const std::vector<uint8_t>& bytes, size_t at, int size) {
    return {bytes.begin() + static_cast<std::ptrdiff_t>(at),
            bytes.begin() + static_cast<std::ptrdiff_t>(at + size)};
}

// `name` in a field of `size` bytes.
std::string field(const std::string& name, size_t size) {
    // name must be no longer than size.
    return name + std::string(size - name.size(), '\0');
}

// One little-endian field to check; what labels the failure message.
struct Field {
    const char* what;
    size_t at;
    int size;
    uint32_t value;
};

// EXPECT rather than ASSERT, so every listed field is checked and each mismatch reported, not only
// the first.
void expect_fields(const std::vector<uint8_t>& bytes, const std::vector<Field>& fields) {
    for (const Field& f : fields)
        EXPECT_EQ(le(bytes, f.at, f.size), f.value) << f.what;
}

} // namespace

// The header size is 276 because no header_size is set. Orders {3, 1, 2} read as four
// little-endian bytes with a zero after them give 3 | 1 << 8 | 2 << 16 = 0x00020103. The zero at
// entry 255 shows the table is padded to 256 entries.
TEST(XmWriter, HeaderFieldsLieAtTheirOffsets) {
    XmModule module;
    module.title = "a title";
    module.tracker = "a tracker";
    module.channels = 9;
    module.orders = {3, 1, 2};
    module.restart_position = 2;
    module.flags = 0;
    module.speed = 5;
    module.bpm = 150;
    module.patterns.resize(4);
    module.instruments.resize(2);
    const std::vector<uint8_t> bytes = xm_write(module);
    EXPECT_EQ(text(bytes, 0, XM_SIGNATURE_SIZE), "Extended Module: ");
    EXPECT_EQ(text(bytes, XM_TITLE_AT, XM_NAME_SIZE), field("a title", XM_NAME_SIZE));
    // The byte after the title is 0x1A.
    EXPECT_EQ(bytes[XM_TITLE_END_AT], 0x1A);
    EXPECT_EQ(text(bytes, XM_TRACKER_AT, XM_NAME_SIZE), field("a tracker", XM_NAME_SIZE));
    const size_t h = XM_HEADER_AT;
    expect_fields(bytes, {
                             {"version", XM_VERSION_AT, 2, 0x0104},
                             {"header size", h + XM_HEADER_SIZE_AT, 4, 276},
                             {"song length", h + XM_SONG_LENGTH_AT, 2, 3},
                             {"restart", h + XM_RESTART_AT, 2, 2},
                             {"channels", h + XM_CHANNELS_AT, 2, 9},
                             {"patterns", h + XM_PATTERN_COUNT_AT, 2, 4},
                             {"instruments", h + XM_INSTRUMENT_COUNT_AT, 2, 2},
                             {"flags", h + XM_FLAGS_AT, 2, 0},
                             {"speed", h + XM_SPEED_AT, 2, 5},
                             {"bpm", h + XM_BPM_AT, 2, 150},
                             {"orders 0..3", h + XM_ORDER_TABLE_AT, 4, 0x00020103},
                             {"last order", h + XM_ORDER_TABLE_AT + 255, 1, 0},
                         });
}

// Each stored_* or count field is written in place of what the module really holds. So 300 orders
// are claimed with none given, and 500 instruments with one given.
TEST(XmWriter, StoredValuesStandInForTheRealOnes) {
    XmModule module;
    module.patterns.resize(1);
    module.instruments.resize(1);
    module.stored_header_size = 7;
    module.song_length = 300;
    module.pattern_count = 9;
    module.instrument_count = 500;
    const std::vector<uint8_t> bytes = xm_write(module);
    const size_t h = XM_HEADER_AT;
    expect_fields(bytes, {
                             {"header size", h + XM_HEADER_SIZE_AT, 4, 7},
                             {"song length", h + XM_SONG_LENGTH_AT, 2, 300},
                             {"patterns", h + XM_PATTERN_COUNT_AT, 2, 9},
                             {"instruments", h + XM_INSTRUMENT_COUNT_AT, 2, 500},
                         });
    // The header written is still of header_size: the first pattern follows it.
    EXPECT_EQ(le(bytes, h + 276 + XM_PATTERN_ROWS_AT, 2), 64u);
}

// The order table is cut to the header's size, or padded to it; a header smaller than its
// fixed fields still has them all.
TEST(XmWriter, TheHeaderSizeCutsOrPadsTheOrderTable) {
    // header_size is the value set and expected in the header; first_pattern is where the writer
    // puts pattern 0; orders_written counts the order bytes kept.
    struct Case {
        uint32_t header_size;
        size_t first_pattern;
        size_t orders_written;
    };
    // From these cases the fixed fields take 20 bytes after XM_HEADER_AT (60): 20 keeps no orders
    // and 24 keeps four. Sizes 10 and 20 both put the pattern at 60 + 20 = 80, so a short header
    // still holds every fixed field. 276 leaves room for all six orders, with the pattern at 336.
    // 300 also keeps six and pads with zeros up to 360.
    for (const Case& c : {Case{10, 80, 0}, Case{20, 80, 0}, Case{24, 84, 4}, Case{276, 336, 6},
                          Case{300, 360, 6}}) {
        XmModule module;
        module.orders = {1, 2, 3, 4, 5, 6};
        module.header_size = c.header_size;
        module.patterns.resize(1);
        XmOffsets offsets;
        // offsets receives where each pattern begins in the output.
        const std::vector<uint8_t> bytes = xm_write(module, &offsets);
        ASSERT_EQ(offsets.patterns.size(), 1u);
        EXPECT_EQ(offsets.patterns[0], c.first_pattern) << c.header_size;
        EXPECT_EQ(le(bytes, XM_HEADER_AT + XM_HEADER_SIZE_AT, 4), c.header_size);
        for (size_t k = 0; k < c.orders_written; ++k)
            EXPECT_EQ(bytes[XM_HEADER_AT + XM_ORDER_TABLE_AT + k], k + 1) << c.header_size;
        // Everything from the last kept order up to the first pattern must be zero: the unused
        // table entries and any padding.
        for (size_t at = XM_HEADER_AT + XM_ORDER_TABLE_AT + c.orders_written; at < c.first_pattern;
             ++at)
            EXPECT_EQ(bytes[at], 0) << c.header_size << " at " << at;
    }
}

// One cell in one pattern of one row and one channel, in each form.
TEST(XmWriter, CellsTakeTheFormTheyAreAskedFor) {
    // Bytes are the cell data the pattern must hold. In a flag byte, 0x80 marks the cell as packed
    // and bits 0 to 4 mark which of the five cell values follow. So 0x89 is 0x80 | 1 | 8: the
    // first and fourth values, 49 and 12.
    struct Case {
        XmCell cell;
        XmCellPacking packing;
        std::vector<uint8_t> bytes;
    };
    // Smallest picks the shorter form: a full cell is 5 bytes unpacked against 6 packed, while
    // {49, 0, 0, 12, 0} packs into 3. An empty packed cell is the flag 0x80 alone. A first value
    // of 0xC1 has its high bit set, so it cannot stand unpacked and becomes 0x9F plus all five
    // values.
    const Case cases[] = {
        {{49, 1, 0x40, 12, 0x20}, XmCellPacking::Smallest, {49, 1, 0x40, 12, 0x20}},
        {{49, 0, 0, 12, 0}, XmCellPacking::Smallest, {0x89, 49, 12}},
        {{0, 0, 0, 0, 0x33}, XmCellPacking::Smallest, {0x90, 0x33}},
        {{49, 1, 0x40, 12, 0x20}, XmCellPacking::Packed, {0x9F, 49, 1, 0x40, 12, 0x20}},
        {{0, 2, 0, 0, 0}, XmCellPacking::Packed, {0x82, 2}},
        {{}, XmCellPacking::Packed, {0x80}},
        {{0, 0, 0, 0, 0x33}, XmCellPacking::Unpacked, {0, 0, 0, 0, 0x33}},
        {{}, XmCellPacking::Unpacked, {0, 0, 0, 0, 0}},
        // A note marked packed would be read as a flag byte: it is written packed.
        {{0x80, 0, 0, 0, 0}, XmCellPacking::Unpacked, {0x81, 0x80}},
        {{0xC1, 1, 1, 1, 1}, XmCellPacking::Smallest, {0x9F, 0xC1, 1, 1, 1, 1}},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        XmModule module;
        module.channels = 1;
        module.patterns.resize(1);
        module.patterns[0].rows = 1;
        module.patterns[0].packing = cases[k].packing;
        xm_set_cell(module.patterns[0], 1, 0, 0, cases[k].cell);
        const std::vector<uint8_t> bytes = xm_write(module);
        // No header_size is set, so the pattern starts after a default-size header. No instruments
        // are added, so the cell bytes run to the end of the output.
        const size_t pattern = XM_HEADER_AT + XM_DEFAULT_HEADER_SIZE;
        EXPECT_EQ(le(bytes, pattern + XM_PATTERN_DATA_SIZE_AT, 2), cases[k].bytes.size())
            << "case " << k;
        EXPECT_EQ(
            std::vector<uint8_t>(bytes.begin() + pattern + XM_PATTERN_HEADER_SIZE, bytes.end()),
            cases[k].bytes)
            << "case " << k;
    }
}

// Trackers store no data for an empty pattern; asked for packed cells, the writer stores one
// bare flag byte a cell.
TEST(XmWriter, AnEmptyPatternStoresNoDataUnlessAskedTo) {
    // data_size is for 3 channels by 2 rows, 6 cells: none for Smallest, one 0x80 each (6) for
    // Packed, five zeros each (30) for Unpacked.
    struct Case {
        XmCellPacking packing;
        size_t data_size;
    };
    for (const Case& c : {Case{XmCellPacking::Smallest, 0}, Case{XmCellPacking::Packed, 6},
                          Case{XmCellPacking::Unpacked, 30}}) {
        XmModule module;
        module.channels = 3;
        module.patterns.resize(2);
        module.patterns[0].rows = 2;
        module.patterns[0].packing = c.packing;
        module.patterns[0].header_length = 20; // stored only
        XmOffsets offsets;
        const std::vector<uint8_t> bytes = xm_write(module, &offsets);
        const size_t pattern = offsets.patterns[0];
        // header_length is written as given, yet the layout ignores it. The packing byte is 0
        // whatever packing is asked for, and pattern 1 starts right after the fixed pattern header
        // plus the data.
        EXPECT_EQ(le(bytes, pattern + XM_PATTERN_LENGTH_AT, 4), 20u);
        EXPECT_EQ(bytes[pattern + XM_PATTERN_PACKING_AT], 0);
        EXPECT_EQ(le(bytes, pattern + XM_PATTERN_ROWS_AT, 2), 2u);
        EXPECT_EQ(le(bytes, pattern + XM_PATTERN_DATA_SIZE_AT, 2), c.data_size);
        EXPECT_EQ(offsets.patterns[1], pattern + XM_PATTERN_HEADER_SIZE + c.data_size);
    }
}

// An instrument's header is of its stated size, and never shorter than its fields.
TEST(XmWriter, InstrumentHeadersAreOfTheirSize) {
    // stored is the size field written in the header; written is the bytes the header takes in the
    // output.
    struct Case {
        bool samples;
        std::optional<uint32_t> header_size;
        std::optional<uint32_t> stored_header_size;
        uint32_t stored;
        size_t written;
    };
    // Without samples the header takes 29 bytes; with one, 263 by default. A smaller stated size
    // still takes the minimum: 12 takes 29, and 100 takes 241 with a sample. A larger one, 300,
    // pads. stored_header_size changes only the stored number: 5 and 1000 are stored while 263 and
    // 29 bytes are written.
    const Case cases[] = {
        {false, {}, {}, 29, 29}, {true, {}, {}, 263, 263},    {false, 40, {}, 40, 40},
        {false, 12, {}, 12, 29}, {true, 300, {}, 300, 300},   {true, 100, {}, 100, 241},
        {true, {}, 5, 5, 263},   {false, {}, 1000, 1000, 29},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        XmModule module;
        module.patterns.resize(1);
        module.instruments.resize(2);
        if (c.samples) module.instruments[0].samples.resize(1);
        module.instruments[0].header_size = c.header_size;
        module.instruments[0].stored_header_size = c.stored_header_size;
        XmOffsets offsets;
        const std::vector<uint8_t> bytes = xm_write(module, &offsets);
        const size_t start = offsets.instruments[0];
        EXPECT_EQ(le(bytes, start + XM_INSTRUMENT_SIZE_AT, 4), c.stored) << "case " << k;
        // An empty sample has no data: its header follows the instrument's, then the next one.
        size_t sample_headers = c.samples ? XM_SAMPLE_HEADER_SIZE : 0;
        // The sample has no values and so no data bytes: the next instrument starts after this
        // header plus one sample header.
        EXPECT_EQ(offsets.instruments[1] - start, c.written + sample_headers) << "case " << k;
        EXPECT_EQ(le(bytes, start + XM_SAMPLE_COUNT_AT, 2), c.samples ? 1u : 0u) << "case " << k;
    }
}

// Each envelope point is 4 bytes, a 16-bit position then a 16-bit value, so (10, 32) reads as 32
// << 16 | 10. A nullopt count stores the real 3 points, while the panning envelope's 9 is stored
// though it has 2 points.
TEST(XmWriter, InstrumentAndSampleFieldsLieAtTheirOffsets) {
    XmInstrument instrument;
    instrument.name = "an instrument";
    instrument.sample_map.fill(1);
    instrument.sample_map[95] = 0;
    instrument.volume_envelope = {{{0, 64}, {10, 32}, {20, 0}}, std::nullopt, 1, 0, 2, 7};
    instrument.panning_envelope = {{{0, 32}, {5, 48}}, 9, 0, 1, 1, 5};
    instrument.vibrato_type = 2;
    instrument.vibrato_sweep = 3;
    instrument.vibrato_depth = 4;
    instrument.vibrato_rate = 5;
    instrument.fadeout = 0x1234;
    XmSample plain;
    plain.values = {1, 2, 3};
    XmSample wide;
    wide.name = "wide";
    wide.sixteen_bit = true;
    wide.values = {100, 200, 300, 400};
    wide.loop = XM_SAMPLE_PINGPONG_LOOP;
    wide.loop_start = 1;
    wide.loop_length = 2;
    wide.volume = 40;
    wide.finetune = -3;
    wide.panning = 200;
    wide.relative_note = -12;
    instrument.samples = {plain, wide};
    XmModule module;
    module.patterns.resize(1);
    module.instruments = {instrument};
    XmOffsets offsets;
    const std::vector<uint8_t> bytes = xm_write(module, &offsets);

    const size_t i = offsets.instruments[0];
    EXPECT_EQ(text(bytes, i + XM_INSTRUMENT_NAME_AT, XM_INSTRUMENT_NAME_SIZE),
              field("an instrument", XM_INSTRUMENT_NAME_SIZE));
    // The instrument header is XM_INSTRUMENT_SIZE here, followed by the first sample's header, so
    // s is where the second sample's header starts.
    const size_t s = i + XM_INSTRUMENT_SIZE + XM_SAMPLE_HEADER_SIZE; // the second sample's
    // A 16-bit sample counts in bytes: 4 values give length 8, loop start 1 gives 2, loop length 2
    // gives 4. The signed bytes are two's complement: finetune -3 is 0xFD, relative note -12 is
    // 0xF4. The type byte 0x12 combines the ping-pong loop with the 16-bit flag.
    expect_fields(bytes, {
                             {"type", i + XM_INSTRUMENT_TYPE_AT, 1, 0},
                             {"samples", i + XM_SAMPLE_COUNT_AT, 2, 2},
                             {"sample header size", i + XM_SAMPLE_HEADER_SIZE_AT, 4, 40},
                             {"first map entry", i + XM_SAMPLE_MAP_AT, 1, 1},
                             {"last map entry", i + XM_SAMPLE_MAP_AT + 95, 1, 0},
                             {"volume point 1", i + XM_VOLUME_ENVELOPE_AT + 4, 4, 32 << 16 | 10},
                             {"volume point 3", i + XM_VOLUME_ENVELOPE_AT + 12, 4, 0},
                             {"panning point 1", i + XM_PANNING_ENVELOPE_AT + 4, 4, 48 << 16 | 5},
                             {"volume points", i + XM_VOLUME_POINT_COUNT_AT, 1, 3},
                             {"panning points", i + XM_PANNING_POINT_COUNT_AT, 1, 9},
                             {"volume sustain", i + XM_VOLUME_SUSTAIN_AT, 1, 1},
                             {"volume loop start", i + XM_VOLUME_LOOP_START_AT, 1, 0},
                             {"volume loop end", i + XM_VOLUME_LOOP_END_AT, 1, 2},
                             {"panning sustain", i + XM_PANNING_SUSTAIN_AT, 1, 0},
                             {"panning loop start", i + XM_PANNING_LOOP_START_AT, 1, 1},
                             {"panning loop end", i + XM_PANNING_LOOP_END_AT, 1, 1},
                             {"volume flags", i + XM_VOLUME_FLAGS_AT, 1, 7},
                             {"panning flags", i + XM_PANNING_FLAGS_AT, 1, 5},
                             {"vibrato type", i + XM_VIBRATO_TYPE_AT, 1, 2},
                             {"vibrato sweep", i + XM_VIBRATO_SWEEP_AT, 1, 3},
                             {"vibrato depth", i + XM_VIBRATO_DEPTH_AT, 1, 4},
                             {"vibrato rate", i + XM_VIBRATO_RATE_AT, 1, 5},
                             {"fade-out", i + XM_FADEOUT_AT, 2, 0x1234},
                             {"reserved", i + XM_INSTRUMENT_FIELDS_END, 4, 0},
                             {"first sample's length", s - XM_SAMPLE_HEADER_SIZE, 4, 3},
                             {"length in bytes", s + XM_SAMPLE_LENGTH_AT, 4, 8},
                             {"loop start in bytes", s + XM_LOOP_START_AT, 4, 2},
                             {"loop length in bytes", s + XM_LOOP_LENGTH_AT, 4, 4},
                             {"volume", s + XM_SAMPLE_VOLUME_AT, 1, 40},
                             {"finetune", s + XM_FINETUNE_AT, 1, 0xFD},
                             {"type", s + XM_SAMPLE_TYPE_AT, 1, 0x12},
                             {"panning", s + XM_SAMPLE_PANNING_AT, 1, 200},
                             {"relative note", s + XM_RELATIVE_NOTE_AT, 1, 0xF4},
                             {"packing", s + XM_SAMPLE_PACKING_AT, 1, 0},
                         });
    EXPECT_EQ(text(bytes, s + XM_SAMPLE_NAME_AT, XM_SAMPLE_NAME_SIZE),
              field("wide", XM_SAMPLE_NAME_SIZE));
    // An unnamed sample is written with the name "sample".
    EXPECT_EQ(text(bytes, s - XM_SAMPLE_HEADER_SIZE + XM_SAMPLE_NAME_AT, XM_SAMPLE_NAME_SIZE),
              field("sample", XM_SAMPLE_NAME_SIZE));
    // The data follows the headers, sample by sample.
    ASSERT_EQ(offsets.sample_data.size(), 1u);
    // Both sample headers end at s + 40; the first sample's 3 bytes follow, then the second
    // sample's 8 bytes at s + 43, which end the output.
    EXPECT_EQ(offsets.sample_data[0], (std::vector<size_t>{s + 40, s + 43}));
    EXPECT_EQ(bytes.size(), s + 43 + 8);
}

// Sample data is stored delta coded (modulo 8 or 16 bits), ADPCM packed, or as given.
TEST(XmWriter, SampleBytesAreStoredAsAsked) {
    // The 8-bit deltas wrap modulo 256: -10 - 10 = -20 is 0xEC, 127 + 10 = 137 is 0x89, -128 - 127
    // = -255 is 0x01. The 16-bit ones wrap modulo 65536, little-endian: -2000 is F830, stored 30
    // F8.
    struct Case {
        const char* what;
        XmSample sample;
        std::vector<uint8_t> bytes;
    };
    XmSample eight;
    eight.values = {10, -10, 127, -128};
    XmSample sixteen;
    sixteen.sixteen_bit = true;
    sixteen.values = {1000, -1000, 32767, -32768};
    XmSample adpcm;
    adpcm.values = {1, 2, 2, -6, 50};
    adpcm.adpcm_deltas = {{0, 1, -1, 4, -4, 8, -8, 16, -16, 32, -32, 64, -64, 100, -100, 127}};
    XmSample empty_adpcm = adpcm;
    empty_adpcm.values.clear();
    XmSample given = sixteen;
    given.data = std::vector<uint8_t>{1, 2, 3};
    // ADPCM output is the 16-entry delta table, then one table index per value, two to a byte, low
    // nibble first. The steps +1, +1, +0, -8, +64 are indices 1, 1, 0, 6, 11, giving 0x11, 0x60,
    // 0x0B, with the last high nibble left 0. With no values nothing is written, not even the
    // table. Given data comes back unchanged, even for a 16-bit sample.
    const Case cases[] = {
        {"8-bit", eight, {10, 0xEC, 0x89, 0x01}},
        {"16-bit", sixteen, {0xE8, 0x03, 0x30, 0xF8, 0xE7, 0x83, 0x01, 0x00}},
        // 1 from 0: +1; 2: +1; 2: +0; -6: -8; 50: +64, the nearest (to 58).
        {"ADPCM",
         adpcm,
         {0, 1, 0xFF, 4, 0xFC, 8, 0xF8, 16, 0xF0, 32, 0xE0, 64, 0xC0, 100, 0x9C, 127, 0x11, 0x60,
          0x0B}},
        {"empty ADPCM", empty_adpcm, {}},
        {"given", given, {1, 2, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(xm_sample_bytes(c.sample), c.bytes) << c.what;
}
