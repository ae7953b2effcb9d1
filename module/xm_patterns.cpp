// Reading a module's patterns: a header each, then packed cells decoded row by row, channel by
// channel.
#include "module/xm_patterns.h"

#include <algorithm>
#include <cstdlib>

#include "module/module_reader.h"
#include "module/song.h"
#include "module/xm_layout.h"

namespace {

// Order table entries are bytes: patterns from 256 on can never be played.
constexpr int MAX_PLAYABLE_PATTERNS = ORDER_TABLE_SIZE;
// A pattern without cell data costs only its header in the file, whatever its row count; the
// rows it gets are limited to what a tracker can show, so that a small file cannot claim
// gigabytes.
constexpr int MAX_EMPTY_PATTERN_ROWS = 256;
constexpr uint8_t MAX_EFFECT = 35;
constexpr uint8_t MAX_CELL_INSTRUMENT = 128;

// Brings a cell's values into the ranges the song model holds.
void normalize_cell(Cell& cell) {
    if (cell.note == XM_NOTE_KEY_OFF)
        cell.note = NOTE_KEY_OFF;
    else if (cell.note > XM_NOTE_KEY_OFF && cell.note != NOTE_KEY_OFF)
        cell.note = 0; // beyond the keyboard: no note
    if (cell.instrument > MAX_CELL_INSTRUMENT) cell.instrument = 0;
    if (cell.effect > MAX_EFFECT) cell.effect = cell.param = 0;
}

// One packed cell: a first byte marked packed says which fields follow; otherwise it is the note
// and the other four fields follow. A cell the file ends inside is left as it was: empty.
bool read_cell(ModuleReader& reader, Cell& cell, const FilePlace& place) {
    uint8_t first;
    if (!reader_read_byte(reader, first, place)) return false;
    Cell read{};
    if (first & XM_CELL_PACKED) {
        uint8_t* fields[XM_CELL_FIELDS] = {&read.note, &read.instrument, &read.volume, &read.effect,
                                           &read.param};
        for (int field = 0; field < XM_CELL_FIELDS; ++field)
            if ((first & XM_CELL_FIELD_BITS[field]) &&
                !reader_read_byte(reader, *fields[field], place))
                return false;
    } else {
        uint8_t rest[XM_CELL_FIELDS - 1];
        if (!reader_read(reader, rest, sizeof rest, place)) return false;
        read = {first, rest[0], rest[1], rest[2], rest[3]};
    }
    normalize_cell(read);
    cell = read;
    return true;
}

Cell* allocate_cells(int rows, int channel_count) {
    return static_cast<Cell*>(std::calloc(static_cast<size_t>(rows) * channel_count, sizeof(Cell)));
}

// Reads pattern `index`; a pattern the order table cannot reach is read past but not kept.
// False when the load cannot go on. A file that ends inside the pattern leaves the reader
// ended: the cells from there on are empty, and a pattern without its header has no cells.
bool load_pattern(ModuleReader& reader, Song* song, int index) {
    const FilePlace place{"pattern %d", index};
    uint8_t header[XM_PATTERN_HEADER_SIZE];
    if (!reader_read(reader, header, sizeof header, place)) return reader.ended;
    int rows = read_le16(header + XM_PATTERN_ROWS_AT);
    int packed_size = read_le16(header + XM_PATTERN_DATA_SIZE_AT);
    int64_t cell_count = int64_t{rows} * song->channel_count;
    // Every packed cell takes at least one byte: a pattern claiming more cells than the file
    // has bytes left is one the file ends inside, and it keeps the rows a tracker can show.
    bool cut = packed_size != 0 && cell_count > reader_remaining(reader);

    Cell* cells = nullptr;
    int64_t kept_cells = 0;
    if (index < song->pattern_count) {
        Pattern& pattern = song->patterns[index];
        // A pattern of 0 rows holds nothing, like a pattern the file lacks, and gets the same
        // 64 empty rows, so that the replay always has a row to be on.
        pattern.rows = rows == 0                 ? DEFAULT_PATTERN_ROWS
                       : packed_size == 0 || cut ? std::min(rows, MAX_EMPTY_PATTERN_ROWS)
                                                 : rows;
        pattern.cells = allocate_cells(pattern.rows, song->channel_count);
        if (!pattern.cells) return reader_fail(reader, "out of memory");
        cells = pattern.cells;
        kept_cells = int64_t{pattern.rows} * song->channel_count;
    }
    if (packed_size == 0) return true;
    // Exactly rows x channels cells follow; the packed size is not used to bound them.
    Cell unkept{};
    for (int64_t k = 0; k < cell_count; ++k)
        if (!read_cell(reader, k < kept_cells ? cells[k] : unkept, place)) return reader.ended;
    return true;
}

} // namespace

bool xm_load_patterns(ModuleReader& reader, Song* song, int stored_pattern_count) {
    song->used_pattern_count = 0;
    for (int i = 0; i < song->song_length; ++i)
        song->used_pattern_count = std::max(song->used_pattern_count, song->order_table[i] + 1);
    int pattern_count =
        std::max(std::min(stored_pattern_count, MAX_PLAYABLE_PATTERNS), song->used_pattern_count);
    song->patterns = static_cast<Pattern*>(std::calloc(pattern_count, sizeof(Pattern)));
    if (!song->patterns && pattern_count > 0) return reader_fail(reader, "out of memory");
    song->pattern_count = pattern_count;

    for (int i = 0; i < stored_pattern_count && !reader.ended; ++i)
        if (!load_pattern(reader, song, i)) return false;
    // The patterns the order table uses but the file lacks, and those it ends before or inside
    // the header of, are 64 empty rows.
    for (int i = 0; i < pattern_count; ++i) {
        Pattern& pattern = song->patterns[i];
        if (pattern.cells) continue;
        pattern.rows = DEFAULT_PATTERN_ROWS;
        pattern.cells = allocate_cells(pattern.rows, song->channel_count);
        if (!pattern.cells) return reader_fail(reader, "out of memory");
    }
    return true;
}
