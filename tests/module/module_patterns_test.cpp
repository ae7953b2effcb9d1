// Loading patterns: packed and unpacked cells, the values a cell is held as, empty and odd
// patterns, and files that end inside a pattern.
#include <gtest/gtest.h>

#include "module/xm_writer.h"
#include "tests/support/module_loading.h"

namespace {

constexpr int CHANNELS = 3;

XmModule module_with(std::vector<XmPattern> patterns) {
    XmModule module;
    module.channels = CHANNELS;
    module.patterns = std::move(patterns);
    return module;
}

std::vector<uint8_t> cell_bytes(const Cell& cell) {
    return {cell.note, cell.instrument, cell.volume, cell.effect, cell.param};
}

std::vector<uint8_t> cell_bytes(const XmCell& cell) {
    return {cell.note, cell.instrument, cell.volume, cell.effect, cell.param};
}

} // namespace

// Each row of cells is written in every form a file may use; all decode to the same cells.
TEST(ModulePatterns, CellsDecodeAlikeInEveryForm) {
    struct Case {
        XmCell file;
        XmCell held;
    };
    const Case cases[] = {
        {{}, {}},
        {{49, 1, 0x40, 12, 0x20}, {49, 1, 0x40, 12, 0x20}}, // all five fields
        {{1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}},                 // note only
        {{0, 3, 0, 0, 0}, {0, 3, 0, 0, 0}},                 // instrument only
        {{0, 0, 0x10, 0, 0}, {0, 0, 0x10, 0, 0}},           // volume only
        {{0, 0, 0, 15, 0}, {0, 0, 0, 15, 0}},               // effect only
        {{0, 0, 0, 0, 0x33}, {0, 0, 0, 0, 0x33}},           // parameter only (arpeggio)
        {{96, 128, 0xFF, 35, 0xFF}, {96, 128, 0xFF, 35, 0xFF}},
        {{97, 2, 0, 0, 0}, {NOTE_KEY_OFF, 2, 0, 0, 0}}, // key-off
        {{5, 129, 0, 0, 0}, {5, 0, 0, 0, 0}},           // instruments above 128 are none
        {{5, 200, 0, 0, 0}, {5, 0, 0, 0, 0}},
        {{5, 255, 0, 0, 0}, {5, 0, 0, 0, 0}},
        {{98, 1, 0, 0, 0}, {0, 1, 0, 0, 0}}, // beyond the keyboard: no note
        {{127, 1, 0, 0, 0}, {0, 1, 0, 0, 0}},
        {{0, 0, 0x20, 36, 0x12}, {0, 0, 0x20, 0, 0}}, // no effect above 35
        {{0, 0, 0, 0xFF, 0xFF}, {0, 0, 0, 0, 0}},
    };
    for (XmCellPacking packing :
         {XmCellPacking::Smallest, XmCellPacking::Packed, XmCellPacking::Unpacked}) {
        XmPattern pattern;
        pattern.rows = std::size(cases);
        pattern.packing = packing;
        for (size_t r = 0; r < std::size(cases); ++r)
            xm_set_cell(pattern, CHANNELS, static_cast<int>(r), static_cast<int>(r % CHANNELS),
                        cases[r].file);
        SongPtr song = load_module(xm_write(module_with({pattern})));
        ASSERT_TRUE(song);
        ASSERT_EQ(song->patterns[0].rows, static_cast<int>(std::size(cases)));
        for (size_t r = 0; r < std::size(cases); ++r) {
            const Cell& cell = song->patterns[0].cells[r * CHANNELS + r % CHANNELS];
            EXPECT_EQ(cell_bytes(cell), cell_bytes(cases[r].held))
                << "row " << r << ", packing " << static_cast<int>(packing);
        }
    }
}

// Written by hand: 0x80 is an empty cell of one byte; 0x00 is an empty note followed by four
// bytes; 0x81 0x61 is note 97 packed; 0x61 is note 97 followed by four bytes.
TEST(ModulePatterns, PackedCellBytesByHand) {
    XmPattern pattern;
    pattern.rows = 2;
    pattern.packed_data = std::vector<uint8_t>{
        0x80,                         // row 0, channel 0: empty
        0x00, 7,    0x30, 1,    0x02, // row 0, channel 1: no note, instrument 7, ...
        0x8A, 9,    0x04,             // row 0, channel 2: instrument 9 (bit 1), effect 4 (bit 3)
        0x81, 0x61,                   // row 1, channel 0: note 97 packed
        0x61, 0,    0,    0,    0,    // row 1, channel 1: note 97 unpacked
        0x9F, 12,   2,    0x50, 10,   0xA0, // row 1, channel 2: all five packed
    };
    SongPtr song = load_module(xm_write(module_with({pattern})));
    ASSERT_TRUE(song);
    const Cell* cells = song->patterns[0].cells;
    const std::vector<std::vector<uint8_t>> expected = {
        {0, 0, 0, 0, 0},
        {0, 7, 0x30, 1, 0x02},
        {0, 9, 0, 4, 0},
        {NOTE_KEY_OFF, 0, 0, 0, 0},
        {NOTE_KEY_OFF, 0, 0, 0, 0},
        {12, 2, 0x50, 10, 0xA0},
    };
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_EQ(cell_bytes(cells[k]), expected[k]) << k;
}

// Row r, channel c is cell r x channels + c, and consecutive patterns follow one another.
TEST(ModulePatterns, CellsAreStoredRowByRowAndPatternsFollowEachOther) {
    std::vector<XmPattern> patterns(3);
    const uint16_t rows[] = {5, 1, 64};
    for (int p = 0; p < 3; ++p) {
        patterns[p].rows = rows[p];
        for (int r = 0; r < rows[p]; ++r)
            for (int c = 0; c < CHANNELS; ++c)
                xm_set_cell(patterns[p], CHANNELS, r, c,
                            {static_cast<uint8_t>(1 + (r + c) % 96), static_cast<uint8_t>(1 + p),
                             static_cast<uint8_t>(0x10 + c), static_cast<uint8_t>(r % 36),
                             static_cast<uint8_t>(r)});
    }
    XmModule module = module_with(patterns);
    module.orders = {0, 1, 2};
    SongPtr song = load_module(xm_write(module));
    ASSERT_TRUE(song);
    for (int p = 0; p < 3; ++p) {
        ASSERT_EQ(song->patterns[p].rows, rows[p]);
        for (int r = 0; r < rows[p]; ++r)
            for (int c = 0; c < CHANNELS; ++c)
                EXPECT_EQ(cell_bytes(song->patterns[p].cells[r * CHANNELS + c]),
                          cell_bytes(patterns[p].cells[r * CHANNELS + c]))
                    << "pattern " << p << " row " << r << " channel " << c;
    }
}

// The packed size only says whether data follows; the header length is always 9.
TEST(ModulePatterns, HeaderLengthAndPackedSizeDoNotBoundTheCells) {
    XmPattern first;
    first.rows = 2;
    first.header_length = 40;
    first.packed_size = 1; // the data is longer: all 6 cells are read anyway
    xm_set_cell(first, CHANNELS, 1, 2, {.note = 60, .instrument = 1, .volume = 0x30});
    XmPattern second;
    second.rows = 1;
    xm_set_cell(second, CHANNELS, 0, 0, {.note = 61});
    SongPtr song = load_module(xm_write(module_with({first, second})));
    ASSERT_TRUE(song);
    EXPECT_EQ(song->patterns[0].cells[5].note, 60);
    EXPECT_EQ(song->patterns[0].cells[5].volume, 0x30);
    EXPECT_EQ(song->patterns[1].cells[0].note, 61);
}

TEST(ModulePatterns, RowCountsAPatternIsHeldWith) {
    struct Case {
        const char* what;
        uint16_t file_rows;
        bool with_cells;
        int rows;
    };
    const Case cases[] = {
        {"a pattern without data keeps its rows", 100, false, 100},
        {"one row", 1, true, 1},
        {"256 rows", 256, true, 256},
        {"more rows than a tracker shows, with cells", 300, true, 300},
        {"0 rows become the 64 of a missing pattern", 0, false, 64},
        {"0 rows with a packed size become 64 rows", 0, true, 64},
        {"an empty pattern of 65535 rows keeps 256", 65535, false, 256},
    };
    for (const Case& c : cases) {
        XmPattern pattern;
        pattern.rows = c.file_rows;
        pattern.packing = XmCellPacking::Packed; // one 0x80 byte per empty cell
        if (!c.with_cells) pattern.packed_data = std::vector<uint8_t>{};
        if (c.with_cells && c.file_rows == 0) pattern.packed_size = 5;
        XmPattern next;
        next.rows = 1;
        xm_set_cell(next, CHANNELS, 0, 2, {.note = 33});
        SongPtr song = load_module(xm_write(module_with({pattern, next})));
        ASSERT_TRUE(song) << c.what;
        EXPECT_EQ(song->patterns[0].rows, c.rows) << c.what;
        for (int k = 0; k < c.rows * CHANNELS; ++k)
            ASSERT_EQ(cell_bytes(song->patterns[0].cells[k]), cell_bytes(Cell{})) << c.what;
        EXPECT_EQ(song->patterns[1].cells[2].note, 33) << c.what;
    }
}

// A file that ends inside a pattern keeps the cells before the end; the rest of that pattern
// is empty, and so are the patterns and instruments after it, 64 rows for a pattern whose
// header is not in the file.
TEST(ModulePatterns, AFileCutInsideAPatternKeepsTheCellsBeforeTheCut) {
    // Every cell holds a note (1 + its index): five bytes each, so a cut names the cells kept.
    XmPattern full;
    full.rows = 4;
    full.packing = XmCellPacking::Unpacked;
    for (int k = 0; k < 4 * CHANNELS; ++k)
        xm_set_cell(full, CHANNELS, k / CHANNELS, k % CHANNELS,
                    {.note = static_cast<uint8_t>(1 + k)});
    XmModule module = module_with({full, full, full});
    module.orders = {0, 1, 2};
    module.instruments.resize(1);
    module.instruments[0].samples.resize(1);
    module.instruments[0].samples[0].values = {1, 2, 3};
    XmOffsets offsets;
    const std::vector<uint8_t> bytes = xm_write(module, &offsets);
    struct Case {
        size_t size;
        int pattern;    // the pattern the file ends inside
        int kept_cells; // of that pattern; -1: its header is cut, it has 64 empty rows
    };
    const Case cases[] = {
        {offsets.patterns[0], 0, -1},
        {offsets.patterns[0] + 8, 0, -1},
        {offsets.patterns[0] + 9, 0, 0},
        {offsets.patterns[0] + 9 + 5 * 3 + 4, 0, 3}, // inside the fourth cell: it is empty
        {offsets.patterns[1] - 1, 0, 11},
        {offsets.patterns[1] + 4, 1, -1},
        {offsets.patterns[2] + 9 + 5 * 7, 2, 7},
        {offsets.instruments[0] - 1, 2, 11}, // inside the last cell
    };
    ASSERT_TRUE(load_module(bytes));
    for (const Case& c : cases) {
        std::string warning;
        SongPtr song = load_module(cut_to(bytes, c.size), nullptr, {}, &warning);
        ASSERT_TRUE(song) << c.size;
        EXPECT_EQ(warning,
                  "file ends inside pattern " + std::to_string(c.pattern) + "; the rest is silent");
        for (int p = 0; p < 3; ++p) {
            const Pattern& pattern = song->patterns[p];
            int kept = p < c.pattern ? 12 : p > c.pattern ? 0 : std::max(c.kept_cells, 0);
            bool headerless = p > c.pattern || (p == c.pattern && c.kept_cells < 0);
            EXPECT_EQ(pattern.rows, headerless ? 64 : 4) << c.size << ", pattern " << p;
            for (int k = 0; k < pattern.rows * CHANNELS; ++k)
                ASSERT_EQ(pattern.cells[k].note, k < kept ? 1 + k : 0)
                    << c.size << ", pattern " << p << ", cell " << k;
        }
        EXPECT_EQ(song->instruments[0].sample_count, 0u) << c.size;
    }
}

// A pattern header costs 9 bytes; a pattern claiming more cells than the file holds is one the
// file ends inside, and keeps no more rows than a tracker shows, so that the file's size
// bounds what is allocated.
TEST(ModulePatterns, APatternClaimingMoreCellsThanTheFileHoldsKeeps256Rows) {
    XmModule module;
    module.channels = 32;
    XmPattern huge;
    huge.rows = 65535;
    huge.packed_data = std::vector<uint8_t>(100, 0x80);
    huge.packed_data->push_back(0x81); // cell 100: note 61
    huge.packed_data->push_back(61);
    module.patterns = {huge};
    std::string warning;
    SongPtr song = load_module(xm_write(module), nullptr, {}, &warning);
    ASSERT_TRUE(song);
    EXPECT_EQ(warning, "file ends inside pattern 0; the rest is silent");
    EXPECT_EQ(song->patterns[0].rows, 256);
    EXPECT_EQ(song->patterns[0].cells[100].note, 61);
    EXPECT_EQ(song->patterns[0].cells[101].note, 0);
}
