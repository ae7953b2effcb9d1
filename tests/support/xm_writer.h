// A small XM writer for tests: builds module files from readable descriptions, and can write
// the odd values a malformed file holds.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace xm {

// One cell as the file stores it (note 97 is key-off, instruments count from 1).
struct XmCell {
    uint8_t note = 0;
    uint8_t instrument = 0;
    uint8_t volume = 0;
    uint8_t effect = 0;
    uint8_t param = 0;
};

enum class CellPacking {
    Smallest, // as trackers write: the five bytes when all are set, else a flag byte and the rest
    Packed,   // always a flag byte (bit 7 set) followed by the fields that are not 0
    Unpacked, // always the five bytes (a note of 0x80 or more cannot be written this way)
};

struct XmPattern {
    uint16_t rows = 64;
    std::vector<XmCell> cells; // row by row, channel by channel; missing cells are empty
    CellPacking packing = CellPacking::Smallest;
    std::optional<std::vector<uint8_t>> packed_data; // written as it is in place of the cells
    std::optional<uint16_t> packed_size;             // stored in place of the data's size
    uint32_t header_length = 9;
};

struct XmEnvelope {
    std::vector<std::pair<uint16_t, uint16_t>> points; // (tick, value), at most 12 are written
    std::optional<uint8_t> point_count;                // stored in place of points.size()
    uint8_t sustain = 0;
    uint8_t loop_start = 0;
    uint8_t loop_end = 0;
    uint8_t flags = 0; // bit 0 on, bit 1 sustain, bit 2 loop
};

struct XmSample {
    std::vector<int> values; // the sound (8-bit: -128..127); written delta coded
    bool sixteen_bit = false;
    uint8_t loop = 0;         // type bits: 1 forward, 2 ping-pong
    uint32_t loop_start = 0;  // in samples; written in bytes
    uint32_t loop_length = 0; // in samples; written in bytes
    uint8_t volume = 64;
    int8_t finetune = 0;
    uint8_t panning = 128;
    int8_t relative_note = 0;
    std::optional<uint32_t> length_bytes;      // stored in place of the data's length
    std::optional<uint32_t> loop_start_bytes;  // stored in place of loop_start
    std::optional<uint32_t> loop_length_bytes; // stored in place of loop_length
    std::optional<std::vector<uint8_t>> data;  // stored in place of the delta-coded values
    // Written as 4-bit ADPCM with this table of deltas (0xAD in the header's reserved byte,
    // the length counting values): each value as the nibble of the delta that comes nearest
    // to it from the value written before, the low nibble of each byte first.
    std::optional<std::array<int8_t, 16>> adpcm_deltas;
};

struct XmInstrument {
    std::vector<XmSample> samples;
    std::array<uint8_t, 96> sample_map{};
    XmEnvelope volume_envelope;
    XmEnvelope panning_envelope;
    uint8_t vibrato_type = 0;
    uint8_t vibrato_sweep = 0;
    uint8_t vibrato_depth = 0;
    uint8_t vibrato_rate = 0;
    uint16_t fadeout = 0;
    // Stored header size; by default 263 with samples and 29 without. The header is padded to
    // it; a smaller value still writes the whole header.
    std::optional<uint32_t> header_size;
    std::optional<uint32_t> stored_header_size; // stored in place of the header's size only
};

struct XmModule {
    uint16_t channels = 4;
    std::vector<uint8_t> orders = {0};
    uint16_t restart_position = 0;
    uint16_t flags = 1; // linear frequencies
    uint16_t speed = 6;
    uint16_t bpm = 125;
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
    // The order table is cut to header_size - 20 bytes when that is below 256 and padded when
    // it is above.
    uint32_t header_size = 276;
    std::optional<uint32_t> stored_header_size; // stored in place of header_size only
    std::optional<uint16_t> song_length;        // stored in place of orders.size()
    std::optional<uint16_t> pattern_count;      // stored in place of patterns.size()
    std::optional<uint16_t> instrument_count;   // stored in place of instruments.size()
};

// Where the writer put things, for tests that cut a file short at a chosen place.
struct XmLayout {
    std::vector<size_t> patterns;                 // offset of each pattern header
    std::vector<size_t> instruments;              // offset of each instrument header
    std::vector<std::vector<size_t>> sample_data; // offset of each sample's data, per instrument
};

namespace detail {

inline void put8(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
}
inline void put16(std::vector<uint8_t>& out, uint32_t value) {
    put8(out, value);
    put8(out, value >> 8);
}
inline void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value);
    put16(out, value >> 16);
}
inline void put_text(std::vector<uint8_t>& out, const std::string& text, size_t size) {
    for (size_t k = 0; k < size; ++k)
        put8(out, k < text.size() ? text[k] : 0);
}
inline void pad_to(std::vector<uint8_t>& out, size_t end) {
    if (out.size() < end) out.resize(end, 0);
}

inline void put_cell(std::vector<uint8_t>& out, const XmCell& cell, CellPacking packing) {
    const uint8_t fields[5] = {cell.note, cell.instrument, cell.volume, cell.effect, cell.param};
    uint8_t mask = 0;
    for (int k = 0; k < 5; ++k)
        if (fields[k]) mask |= static_cast<uint8_t>(1 << k);
    bool unpacked = cell.note < 0x80 && (packing == CellPacking::Unpacked ||
                                         (packing == CellPacking::Smallest && mask == 0x1F));
    if (unpacked) {
        out.insert(out.end(), fields, fields + 5);
        return;
    }
    put8(out, 0x80 | mask);
    for (int k = 0; k < 5; ++k)
        if (fields[k]) put8(out, fields[k]);
}

inline std::vector<uint8_t> pattern_data(const XmPattern& pattern, int channels) {
    if (pattern.packed_data) return *pattern.packed_data;
    std::vector<uint8_t> data;
    size_t cell_count = size_t{pattern.rows} * channels;
    for (size_t k = 0; k < cell_count; ++k)
        put_cell(data, k < pattern.cells.size() ? pattern.cells[k] : XmCell{}, pattern.packing);
    // Trackers store no data for a pattern without a note or effect.
    bool empty = std::all_of(data.begin(), data.end(), [](uint8_t b) { return b == 0x80; });
    if (empty && pattern.packing == CellPacking::Smallest) data.clear();
    return data;
}

inline void put_envelope_points(std::vector<uint8_t>& out, const XmEnvelope& envelope) {
    for (size_t k = 0; k < 12; ++k) {
        auto point =
            k < envelope.points.size() ? envelope.points[k] : std::pair<uint16_t, uint16_t>{};
        put16(out, point.first);
        put16(out, point.second);
    }
}

inline std::vector<uint8_t> adpcm_bytes(const std::vector<int>& values,
                                        const std::array<int8_t, 16>& deltas) {
    if (values.empty()) return {}; // an empty sample stores nothing, not even the table
    std::vector<uint8_t> bytes(deltas.begin(), deltas.end());
    int8_t previous = 0;
    for (size_t k = 0; k < values.size(); ++k) {
        int best = 0;
        for (int n = 1; n < 16; ++n) {
            auto reached = [&](int i) { return static_cast<int8_t>(previous + deltas[i]); };
            if (std::abs(reached(n) - values[k]) < std::abs(reached(best) - values[k])) best = n;
        }
        previous = static_cast<int8_t>(previous + deltas[best]);
        if (k % 2 == 0)
            bytes.push_back(static_cast<uint8_t>(best));
        else
            bytes.back() |= static_cast<uint8_t>(best << 4);
    }
    return bytes;
}

inline std::vector<uint8_t> sample_bytes(const XmSample& sample) {
    if (sample.data) return *sample.data;
    if (sample.adpcm_deltas) return adpcm_bytes(sample.values, *sample.adpcm_deltas);
    std::vector<uint8_t> bytes;
    int previous = 0;
    for (int value : sample.values) {
        int delta = value - previous;
        previous = value;
        if (sample.sixteen_bit)
            put16(bytes, static_cast<uint32_t>(delta));
        else
            put8(bytes, static_cast<uint32_t>(delta));
    }
    return bytes;
}

} // namespace detail

inline std::vector<uint8_t> xm_write(const XmModule& module, XmLayout* layout = nullptr) {
    using namespace detail;
    XmLayout where;
    std::vector<uint8_t> out;
    put_text(out, "Extended Module: ", 17);
    put_text(out, "korvex test module", 20);
    put8(out, 0x1A);
    put_text(out, "korvex xm writer", 20);
    put16(out, 0x0104);

    put32(out, module.stored_header_size.value_or(module.header_size));
    size_t header_start = out.size() - 4;
    put16(out, module.song_length.value_or(static_cast<uint16_t>(module.orders.size())));
    put16(out, module.restart_position);
    put16(out, module.channels);
    put16(out, module.pattern_count.value_or(static_cast<uint16_t>(module.patterns.size())));
    put16(out, module.instrument_count.value_or(static_cast<uint16_t>(module.instruments.size())));
    put16(out, module.flags);
    put16(out, module.speed);
    put16(out, module.bpm);
    std::vector<uint8_t> orders = module.orders;
    orders.resize(256, 0);
    size_t order_bytes = module.header_size >= 20 ? module.header_size - 20 : 0;
    orders.resize(std::min<size_t>(orders.size(), order_bytes));
    out.insert(out.end(), orders.begin(), orders.end());
    pad_to(out, header_start + module.header_size);

    for (const XmPattern& pattern : module.patterns) {
        where.patterns.push_back(out.size());
        std::vector<uint8_t> data = pattern_data(pattern, module.channels);
        put32(out, pattern.header_length);
        put8(out, 0);
        put16(out, pattern.rows);
        put16(out, pattern.packed_size.value_or(static_cast<uint16_t>(data.size())));
        out.insert(out.end(), data.begin(), data.end());
    }

    for (const XmInstrument& instrument : module.instruments) {
        size_t start = out.size();
        where.instruments.push_back(start);
        bool has_samples = !instrument.samples.empty();
        uint32_t header_size = instrument.header_size.value_or(has_samples ? 263 : 29);
        put32(out, instrument.stored_header_size.value_or(header_size));
        put_text(out, "instrument", 22);
        put8(out, 0);
        put16(out, static_cast<uint32_t>(instrument.samples.size()));
        if (has_samples) {
            put32(out, 40);
            out.insert(out.end(), instrument.sample_map.begin(), instrument.sample_map.end());
            put_envelope_points(out, instrument.volume_envelope);
            put_envelope_points(out, instrument.panning_envelope);
            const XmEnvelope& v = instrument.volume_envelope;
            const XmEnvelope& p = instrument.panning_envelope;
            put8(out, v.point_count.value_or(static_cast<uint8_t>(v.points.size())));
            put8(out, p.point_count.value_or(static_cast<uint8_t>(p.points.size())));
            for (uint8_t value :
                 {v.sustain, v.loop_start, v.loop_end, p.sustain, p.loop_start, p.loop_end, v.flags,
                  p.flags, instrument.vibrato_type, instrument.vibrato_sweep,
                  instrument.vibrato_depth, instrument.vibrato_rate})
                put8(out, value);
            put16(out, instrument.fadeout);
        }
        pad_to(out, start + header_size);

        std::vector<size_t> data_offsets;
        for (const XmSample& sample : instrument.samples) {
            uint32_t bytes_per_value = sample.sixteen_bit ? 2 : 1;
            uint32_t stored_length = static_cast<uint32_t>(
                sample.adpcm_deltas ? sample.values.size() : sample_bytes(sample).size());
            put32(out, sample.length_bytes.value_or(stored_length));
            put32(out, sample.loop_start_bytes.value_or(sample.loop_start * bytes_per_value));
            put32(out, sample.loop_length_bytes.value_or(sample.loop_length * bytes_per_value));
            put8(out, sample.volume);
            put8(out, static_cast<uint8_t>(sample.finetune));
            put8(out, sample.loop | (sample.sixteen_bit ? 0x10 : 0));
            put8(out, sample.panning);
            put8(out, static_cast<uint8_t>(sample.relative_note));
            put8(out, sample.adpcm_deltas ? 0xAD : 0);
            put_text(out, "sample", 22);
        }
        for (const XmSample& sample : instrument.samples) {
            data_offsets.push_back(out.size());
            std::vector<uint8_t> bytes = sample_bytes(sample);
            out.insert(out.end(), bytes.begin(), bytes.end());
        }
        where.sample_data.push_back(data_offsets);
    }
    if (layout) *layout = where;
    return out;
}

// A cell at row r, channel c of a pattern of `channels` channels.
inline void set_cell(XmPattern& pattern, int channels, int row, int channel, XmCell cell) {
    size_t index = size_t(row) * channels + channel;
    if (pattern.cells.size() <= index) pattern.cells.resize(index + 1);
    pattern.cells[index] = cell;
}

} // namespace xm
