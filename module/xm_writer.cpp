// Writing XM modules from their descriptions: the header, packed patterns, instruments, sample
// headers and their data, each part laid out by the fields' offsets.
#include "module/xm_writer.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace {

// Stores into a part that has been sized already.
void put16(uint8_t* at, uint32_t value) {
    // Little-endian: the low byte goes first and bits above 16 are dropped, so 0x0104 becomes the
    // bytes 04 01.
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}
void put32(uint8_t* at, uint32_t value) {
    // The low half is written first, so 0x12345678 becomes 78 56 34 12.
    put16(at, value);
    put16(at + 2, value >> 16);
}
// Text in a field of `size` bytes, cut to it; the field is zero already.
void put_text(uint8_t* at, std::string_view text, size_t size) {
    // Longer text is cut to `size` bytes and shorter text leaves the rest zero. Text that fills
    // the field gets no closing zero.
    std::copy_n(text.begin(), std::min(text.size(), size), at);
}

// Makes room for a part of `size` bytes at the end of `out`, zero filled; returns where it
// starts, valid until `out` grows again.
uint8_t* add_part(std::vector<uint8_t>& out, size_t size) {
    // The offset is taken before resizing, because resize may move the buffer. That is why the
    // returned pointer goes stale when `out` grows.
    size_t start = out.size();
    out.resize(start + size, 0);
    return out.data() + start;
}

void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// Writes one cell in the unpacked five-byte form, or as a mark byte followed by its nonzero
// fields.
void append_cell(std::vector<uint8_t>& out, const XmCell& cell, XmCellPacking packing) {
    const uint8_t fields[XM_CELL_FIELDS] = {cell.note, cell.instrument, cell.volume, cell.effect,
                                            cell.param};
    // Each nonzero field sets its bit. A field that is 0 is left out of a packed cell, and the
    // reader fills it back in as 0.
    uint8_t present = 0;
    for (int k = 0; k < XM_CELL_FIELDS; ++k)
        if (fields[k]) present |= XM_CELL_FIELD_BITS[k];
    // A note marked packed would be read as a packed cell's first byte.
    bool unpacked = !(cell.note & XM_CELL_PACKED) &&
                    (packing == XmCellPacking::Unpacked ||
                     (packing == XmCellPacking::Smallest && present == XM_CELL_ALL_FIELDS));
    // With Smallest, only a cell with all five fields nonzero is written unpacked: that takes 5
    // bytes where packed would take 6.
    if (unpacked) {
        out.insert(out.end(), fields, fields + XM_CELL_FIELDS);
        return;
    }
    // For example, note 49 with effect 0x0F and param 3 sets the bits 0x19. It is written as 0x99,
    // 49, 0x0F, 3: four bytes. An empty cell becomes the single byte 0x80.
    out.push_back(static_cast<uint8_t>(XM_CELL_PACKED | present));
    for (int k = 0; k < XM_CELL_FIELDS; ++k)
        if (fields[k]) out.push_back(fields[k]);
}

// Given packed data is returned as it is, and the cells are ignored. Otherwise exactly rows ×
// channels cells are written: missing cells are written as empty ones, and cells past that count
// are not written.
std::vector<uint8_t> pattern_data(const XmPattern& pattern, int channels) {
    if (pattern.packed_data) return *pattern.packed_data;
    std::vector<uint8_t> data;
    size_t cell_count = size_t{pattern.rows} * channels;
    for (size_t k = 0; k < cell_count; ++k)
        append_cell(data, k < pattern.cells.size() ? pattern.cells[k] : XmCell{}, pattern.packing);
    // Trackers store no data for a pattern without a note or effect: every cell a bare mark.
    bool empty =
        std::all_of(data.begin(), data.end(), [](uint8_t b) { return b == XM_CELL_PACKED; });
    // Only Smallest drops the marks; Packed and Unpacked keep every byte.
    if (empty && pattern.packing == XmCellPacking::Smallest) data.clear();
    return data;
}

void put_envelope_points(uint8_t* at, const XmEnvelope& envelope) {
    // Points past 12 are not written. The point count field is set apart from this and can still
    // claim more.
    size_t count = std::min<size_t>(envelope.points.size(), XM_ENVELOPE_POINTS);
    for (size_t k = 0; k < count; ++k) {
        put16(at + XM_ENVELOPE_POINT_SIZE * k, envelope.points[k].first);
        put16(at + XM_ENVELOPE_POINT_SIZE * k + 2, envelope.points[k].second);
    }
}

// Each value gets the table entry whose result, wrapped to int8_t, lands nearest to it; on a tie
// the lower index wins because of the strict `<`. The output is the 16 table bytes, then one byte
// per two values. For example, indices 5 then 2 give the byte 0x25.
std::vector<uint8_t> adpcm_bytes(const std::vector<int>& values,
                                 const std::array<int8_t, XM_ADPCM_TABLE_SIZE>& deltas) {
    if (values.empty()) return {}; // an empty sample stores nothing, not even the table
    std::vector<uint8_t> bytes(deltas.begin(), deltas.end());
    int8_t previous = 0;
    for (size_t k = 0; k < values.size(); ++k) {
        auto reached = [&](int i) { return static_cast<int8_t>(previous + deltas[i]); };
        int best = 0;
        for (int n = 1; n < XM_ADPCM_TABLE_SIZE; ++n)
            if (std::abs(reached(n) - values[k]) < std::abs(reached(best) - values[k])) best = n;
        previous = reached(best);
        if (k % 2 == 0)
            bytes.push_back(static_cast<uint8_t>(best));
        else
            bytes.back() |= static_cast<uint8_t>(best << 4);
    }
    return bytes;
}

// The file's start and the header proper, its order table cut or padded to the header's size.
void write_header(std::vector<uint8_t>& out, const XmModule& module) {
    // The order table gets what the header size leaves after the 20 fixed bytes, at most 256. A
    // size of 276 gives 256 bytes, 30 gives 10, and 10 gives 0.
    size_t order_bytes =
        module.header_size >= XM_HEADER_FIXED_SIZE ? module.header_size - XM_HEADER_FIXED_SIZE : 0;
    order_bytes = std::min<size_t>(order_bytes, XM_ORDER_TABLE_SIZE);
    // A header size below the fixed fields still has them all written.
    uint8_t* file =
        add_part(out, XM_HEADER_AT +
                          std::max<size_t>(XM_HEADER_FIXED_SIZE + order_bytes, module.header_size));
    put_text(file, XM_SIGNATURE, XM_SIGNATURE_SIZE);
    put_text(file + XM_TITLE_AT, module.title, XM_NAME_SIZE);
    file[XM_TITLE_END_AT] = XM_TITLE_END;
    put_text(file + XM_TRACKER_AT, module.tracker, XM_NAME_SIZE);
    put16(file + XM_VERSION_AT, XM_VERSION);

    uint8_t* header = file + XM_HEADER_AT;
    // The overrides change only the values stored, not the layout. This lets a size or count
    // disagree with the bytes that follow it.
    put32(header + XM_HEADER_SIZE_AT, module.stored_header_size.value_or(module.header_size));
    put16(header + XM_SONG_LENGTH_AT,
          module.song_length.value_or(static_cast<uint16_t>(module.orders.size())));
    put16(header + XM_RESTART_AT, module.restart_position);
    put16(header + XM_CHANNELS_AT, module.channels);
    put16(header + XM_PATTERN_COUNT_AT,
          module.pattern_count.value_or(static_cast<uint16_t>(module.patterns.size())));
    put16(header + XM_INSTRUMENT_COUNT_AT,
          module.instrument_count.value_or(static_cast<uint16_t>(module.instruments.size())));
    put16(header + XM_FLAGS_AT, module.flags);
    put16(header + XM_SPEED_AT, module.speed);
    put16(header + XM_BPM_AT, module.bpm);
    // Orders past `order_bytes` are dropped, and a shorter list leaves the rest zero.
    std::copy_n(module.orders.begin(), std::min(module.orders.size(), order_bytes),
                header + XM_ORDER_TABLE_AT);
}

void write_pattern(std::vector<uint8_t>& out, const XmPattern& pattern, int channels) {
    // The data is built before the header because the header's data size field defaults to its
    // length.
    std::vector<uint8_t> data = pattern_data(pattern, channels);
    uint8_t* header = add_part(out, XM_PATTERN_HEADER_SIZE);
    // The header is always 9 bytes here, whatever length it states.
    put32(header + XM_PATTERN_LENGTH_AT, pattern.header_length);
    put16(header + XM_PATTERN_ROWS_AT, pattern.rows);
    put16(header + XM_PATTERN_DATA_SIZE_AT,
          pattern.packed_size.value_or(static_cast<uint16_t>(data.size())));
    append(out, data);
}

// The instrument header; with samples, the fields they share too.
void write_instrument_header(std::vector<uint8_t>& out, const XmInstrument& instrument) {
    bool has_samples = !instrument.samples.empty();
    // The default sizes are 263 with samples and 29 without.
    uint32_t header_size =
        instrument.header_size.value_or(has_samples ? XM_INSTRUMENT_SIZE : XM_BARE_INSTRUMENT_SIZE);
    size_t fields_end = has_samples ? XM_INSTRUMENT_FIELDS_END : XM_BARE_INSTRUMENT_SIZE;
    // A stated size smaller than the fields still gets all of them; a larger one is padded with
    // zeros.
    uint8_t* header = add_part(out, std::max<size_t>(fields_end, header_size));
    put32(header + XM_INSTRUMENT_SIZE_AT, instrument.stored_header_size.value_or(header_size));
    put_text(header + XM_INSTRUMENT_NAME_AT, instrument.name, XM_INSTRUMENT_NAME_SIZE);
    put16(header + XM_SAMPLE_COUNT_AT, static_cast<uint32_t>(instrument.samples.size()));
    if (!has_samples) return;
    // Always 40: the sample headers written here have a single size.
    put32(header + XM_SAMPLE_HEADER_SIZE_AT, XM_SAMPLE_HEADER_SIZE);
    std::copy(instrument.sample_map.begin(), instrument.sample_map.end(),
              header + XM_SAMPLE_MAP_AT);
    const XmEnvelope& volume = instrument.volume_envelope;
    const XmEnvelope& panning = instrument.panning_envelope;
    put_envelope_points(header + XM_VOLUME_ENVELOPE_AT, volume);
    put_envelope_points(header + XM_PANNING_ENVELOPE_AT, panning);
    // A count override can claim more points, or fewer, than the envelope holds.
    header[XM_VOLUME_POINT_COUNT_AT] =
        volume.point_count.value_or(static_cast<uint8_t>(volume.points.size()));
    header[XM_PANNING_POINT_COUNT_AT] =
        panning.point_count.value_or(static_cast<uint8_t>(panning.points.size()));
    header[XM_VOLUME_SUSTAIN_AT] = volume.sustain;
    header[XM_VOLUME_LOOP_START_AT] = volume.loop_start;
    header[XM_VOLUME_LOOP_END_AT] = volume.loop_end;
    header[XM_PANNING_SUSTAIN_AT] = panning.sustain;
    header[XM_PANNING_LOOP_START_AT] = panning.loop_start;
    header[XM_PANNING_LOOP_END_AT] = panning.loop_end;
    header[XM_VOLUME_FLAGS_AT] = volume.flags;
    header[XM_PANNING_FLAGS_AT] = panning.flags;
    header[XM_VIBRATO_TYPE_AT] = instrument.vibrato_type;
    header[XM_VIBRATO_SWEEP_AT] = instrument.vibrato_sweep;
    header[XM_VIBRATO_DEPTH_AT] = instrument.vibrato_depth;
    header[XM_VIBRATO_RATE_AT] = instrument.vibrato_rate;
    put16(header + XM_FADEOUT_AT, instrument.fadeout);
}

// The header of a sample whose stored data is `data`.
void write_sample_header(std::vector<uint8_t>& out, const XmSample& sample,
                         const std::vector<uint8_t>& data) {
    uint32_t bytes_per_value = sample.sixteen_bit ? 2 : 1;
    // ADPCM data holds two values a byte after its table: the length counts values.
    auto length = static_cast<uint32_t>(sample.adpcm_deltas ? sample.values.size() : data.size());
    uint8_t* header = add_part(out, XM_SAMPLE_HEADER_SIZE);
    put32(header + XM_SAMPLE_LENGTH_AT, sample.length_bytes.value_or(length));
    // Loop points are given in values and stored in bytes: a 16-bit sample looping from value 100
    // stores 200.
    put32(header + XM_LOOP_START_AT,
          sample.loop_start_bytes.value_or(sample.loop_start * bytes_per_value));
    put32(header + XM_LOOP_LENGTH_AT,
          sample.loop_length_bytes.value_or(sample.loop_length * bytes_per_value));
    header[XM_SAMPLE_VOLUME_AT] = sample.volume;
    header[XM_FINETUNE_AT] = static_cast<uint8_t>(sample.finetune);
    header[XM_SAMPLE_TYPE_AT] =
        static_cast<uint8_t>(sample.loop | (sample.sixteen_bit ? XM_SAMPLE_16_BIT : 0));
    header[XM_SAMPLE_PANNING_AT] = sample.panning;
    header[XM_RELATIVE_NOTE_AT] = static_cast<uint8_t>(sample.relative_note);
    header[XM_SAMPLE_PACKING_AT] = sample.adpcm_deltas ? XM_SAMPLE_ADPCM : 0;
    put_text(header + XM_SAMPLE_NAME_AT, sample.name, XM_SAMPLE_NAME_SIZE);
}

} // namespace

// Raw data wins, then ADPCM, then delta coding of `values`. For example, 8-bit values 10, 12, 5
// give the bytes 0A 02 F9, and a first 16-bit value of 300 gives 2C 01.
std::vector<uint8_t> xm_sample_bytes(const XmSample& sample) {
    if (sample.data) return *sample.data;
    if (sample.adpcm_deltas) return adpcm_bytes(sample.values, *sample.adpcm_deltas);
    std::vector<uint8_t> bytes;
    int previous = 0;
    for (int value : sample.values) {
        // The unsigned difference wraps, so its low byte or bytes are the delta modulo 256 or
        // 65536.
        auto delta = static_cast<uint32_t>(value - previous);
        previous = value;
        bytes.push_back(static_cast<uint8_t>(delta));
        if (sample.sixteen_bit) bytes.push_back(static_cast<uint8_t>(delta >> 8));
    }
    return bytes;
}

namespace {

// The instrument's sample headers, then their data; returns where each sample's data starts.
std::vector<size_t> write_samples(std::vector<uint8_t>& out, const XmInstrument& instrument) {
    // All the data is built first so that every header comes before any data. Each header's length
    // needs its data.
    std::vector<std::vector<uint8_t>> data;
    for (const XmSample& sample : instrument.samples) {
        data.push_back(xm_sample_bytes(sample));
        write_sample_header(out, sample, data.back());
    }
    std::vector<size_t> data_offsets;
    for (const std::vector<uint8_t>& bytes : data) {
        // The offsets count from the start of the whole output, not the instrument.
        data_offsets.push_back(out.size());
        append(out, bytes);
    }
    return data_offsets;
}

} // namespace

// Writes the header, then the patterns in turn, then each instrument with its samples. The start
// of each part is recorded as it is written; `offsets` may be null.
std::vector<uint8_t> xm_write(const XmModule& module, XmOffsets* offsets) {
    XmOffsets where;
    std::vector<uint8_t> out;
    write_header(out, module);
    for (const XmPattern& pattern : module.patterns) {
        where.patterns.push_back(out.size());
        write_pattern(out, pattern, module.channels);
    }
    for (const XmInstrument& instrument : module.instruments) {
        where.instruments.push_back(out.size());
        write_instrument_header(out, instrument);
        where.sample_data.push_back(write_samples(out, instrument));
    }
    if (offsets) *offsets = where;
    return out;
}

std::vector<uint8_t> xi_write(const XmInstrument& instrument, const std::string& tracker) {
    std::vector<uint8_t> out;
    // The XI start takes the 66 bytes that come before the settings.
    uint8_t* head = add_part(out, XI_SETTINGS_AT);
    put_text(head, XI_SIGNATURE, XI_SIGNATURE_SIZE);
    put_text(head + XI_NAME_AT, instrument.name, XM_INSTRUMENT_NAME_SIZE);
    head[XI_NAME_END_AT] = XM_TITLE_END;
    put_text(head + XI_TRACKER_AT, tracker, XM_NAME_SIZE);
    put16(head + XI_VERSION_AT, XI_VERSION);
    // The settings are the module's instrument header from its sample map through the reserved
    // bytes, as an instrument with samples has them.
    XmInstrument with_samples = instrument;
    // Clearing the size overrides and adding a blank sample makes the full 263-byte header with
    // every field. The count written after it still comes from the real instrument, so it can be
    // 0.
    with_samples.header_size.reset();
    with_samples.stored_header_size.reset();
    if (with_samples.samples.empty()) with_samples.samples.emplace_back();
    std::vector<uint8_t> header;
    write_instrument_header(header, with_samples);
    // Bytes 33 to 262 are 230 bytes, so the sample count lands at 66 + 230 = 0x128.
    out.insert(out.end(), header.begin() + XM_SAMPLE_MAP_AT, header.begin() + XM_INSTRUMENT_SIZE);
    put16(add_part(out, 2), static_cast<uint32_t>(instrument.samples.size()));
    // The data offsets are dropped; an XI file has no offset list.
    write_samples(out, instrument);
    return out;
}

void xm_set_cell(XmPattern& pattern, int channels, int row, int channel, XmCell cell) {
    // Cells are stored row by row: row 2, channel 3 of 4 channels is index 11. The vector grows to
    // 12 cells, and any added cells are empty.
    size_t index = size_t(row) * channels + channel;
    if (pattern.cells.size() <= index) pattern.cells.resize(index + 1);
    pattern.cells[index] = cell;
}
