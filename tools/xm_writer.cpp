// The XM file layout: header, packed patterns, instruments, sample headers and delta-coded data.
#include "tools/xm_writer.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr uint32_t HEADER_SIZE = 276;     // from offset 60 to the first pattern
constexpr uint32_t INSTRUMENT_SIZE = 263; // instrument header with its sample part
constexpr uint32_t BARE_INSTRUMENT = 29;  // instrument header without samples
constexpr uint32_t SAMPLE_HEADER_SIZE = 40;
constexpr uint16_t FORMAT_VERSION = 0x0104;
constexpr uint8_t FILE_KEY_OFF = 97;

// A growing little-endian buffer: u16 and u32 build on u8, low byte first, so u32(0x0104) appends
// 04 01 00 00.
struct Bytes {
    std::vector<uint8_t> data;

    void u8(uint32_t value) { data.push_back(static_cast<uint8_t>(value)); }
    void u16(uint32_t value) {
        u8(value);
        u8(value >> 8);
    }
    void u32(uint32_t value) {
        u16(value);
        u16(value >> 16);
    }
    void zeros(size_t count) { data.insert(data.end(), count, 0); }
    // Text in a fixed-size field, padded with zeros.
    void text(std::string_view value, size_t size) {
        // Longer text is cut to the field, and then no zero byte ends it.
        size_t used = std::min(value.size(), size);
        data.insert(data.end(), value.begin(), value.begin() + used);
        zeros(size - used);
    }
    // Overwrites two bytes already written, for a size known only after what follows it; `at` must
    // already lie inside `data`.
    void patch_u16(size_t at, uint32_t value) {
        data[at] = static_cast<uint8_t>(value);
        data[at + 1] = static_cast<uint8_t>(value >> 8);
    }
};

// The count of orders goes out as the song length, and the order table is always ORDER_TABLE_SIZE
// bytes padded with zeros, so `orders` must fit in it.
void header(Bytes& out, const Score& score) {
    out.text("Extended Module: ", 17);
    out.text(score.title, 20);
    out.u8(0x1A);
    out.text("korvex compose", 20);
    out.u16(FORMAT_VERSION);
    out.u32(HEADER_SIZE);
    out.u16(static_cast<uint32_t>(score.orders.size()));
    out.u16(static_cast<uint32_t>(score.restart_position));
    out.u16(static_cast<uint32_t>(score.channel_count));
    out.u16(static_cast<uint32_t>(score.patterns.size()));
    out.u16(static_cast<uint32_t>(score.instruments.size()));
    out.u16(score.linear_frequencies ? SONG_LINEAR_FREQUENCIES : 0);
    out.u16(static_cast<uint32_t>(score.speed));
    out.u16(static_cast<uint32_t>(score.bpm));
    std::vector<uint8_t> table(ORDER_TABLE_SIZE, 0);
    std::copy(score.orders.begin(), score.orders.end(), table.begin());
    out.data.insert(out.data.end(), table.begin(), table.end());
}

// A cell in the packed form: a flag byte naming the fields that follow, or all five fields
// when every one is present.
void packed_cell(Bytes& out, Cell cell) {
    uint8_t note = cell.note == NOTE_KEY_OFF ? FILE_KEY_OFF : cell.note;
    const uint8_t fields[5] = {note, cell.instrument, cell.volume, cell.effect, cell.param};
    uint8_t present = 0;
    // Bit i of `present` is set when field i is nonzero: a note and an instrument alone give
    // 0b00011, written as the flag 0x83 and those two bytes, and an empty cell gives the single
    // byte 0x80.
    for (int i = 0; i < 5; ++i)
        if (fields[i] != 0) present |= static_cast<uint8_t>(1 << i);
    // With all five fields present, a flag byte would add a byte and save none, so the fields are
    // written bare; their first byte, a note, has its top bit clear.
    if (present == 0x1F) {
        for (uint8_t field : fields)
            out.u8(field);
        return;
    }
    out.u8(0x80 | present);
    for (int i = 0; i < 5; ++i)
        if (fields[i] != 0) out.u8(fields[i]);
}

// Writes the 9-byte pattern header with a packed size of 0, then the cells in the order `cells`
// holds them, then patches the size with the count of bytes the cells took.
void pattern(Bytes& out, const ScorePattern& pattern) {
    out.u32(9); // pattern header length
    out.u8(0);  // packing type
    out.u16(static_cast<uint32_t>(pattern.rows));
    size_t size_at = out.data.size();
    out.u16(0);
    bool empty = std::all_of(pattern.cells.begin(), pattern.cells.end(), [](const Cell& c) {
        return c.note == 0 && c.instrument == 0 && c.volume == 0 && c.effect == 0 && c.param == 0;
    });
    if (empty) return; // packed size 0: no cell data at all
    size_t start = out.data.size();
    for (const Cell& cell : pattern.cells)
        packed_cell(out, cell);
    out.patch_u16(size_at, static_cast<uint32_t>(out.data.size() - start));
}

void envelope_points(Bytes& out, const ScoreEnvelope& envelope) {
    // Always writes ENVELOPE_POINTS tick/value pairs, with zeros where the envelope has no point.
    for (int i = 0; i < ENVELOPE_POINTS; ++i) {
        bool used = i < static_cast<int>(envelope.points.size());
        out.u16(used ? envelope.points[i].tick : 0);
        out.u16(used ? envelope.points[i].value : 0);
    }
}

uint8_t envelope_flags(const ScoreEnvelope& envelope) {
    // Without points the envelope is off whatever its sustain or loop say; a negative sustain or
    // loop start leaves that flag clear.
    if (envelope.points.empty()) return 0;
    uint8_t flags = ENVELOPE_ON;
    if (envelope.sustain >= 0) flags |= ENVELOPE_SUSTAIN;
    if (envelope.loop_start >= 0) flags |= ENVELOPE_LOOP;
    return flags;
}

uint8_t index_or_zero(int index) {
    // A negative index, meaning unused, is written as 0; the flags tell whether it counts.
    return static_cast<uint8_t>(std::max(index, 0));
}

void instrument_header(Bytes& out, const ScoreInstrument& instrument) {
    // An instrument without a sample stops after the 29-byte bare header with a sample count of 0,
    // and xm_write then skips its sample header and data too.
    bool has_sample = instrument.length > 0;
    out.u32(has_sample ? INSTRUMENT_SIZE : BARE_INSTRUMENT);
    out.text(instrument.name, 22);
    out.u8(0); // type
    out.u16(has_sample ? 1 : 0);
    if (!has_sample) return;
    out.u32(SAMPLE_HEADER_SIZE);
    out.zeros(SAMPLE_MAP_NOTES); // every note plays sample 0
    envelope_points(out, instrument.volume_envelope);
    envelope_points(out, instrument.panning_envelope);
    const ScoreEnvelope& vol = instrument.volume_envelope;
    const ScoreEnvelope& pan = instrument.panning_envelope;
    out.u8(static_cast<uint32_t>(vol.points.size()));
    out.u8(static_cast<uint32_t>(pan.points.size()));
    out.u8(index_or_zero(vol.sustain));
    out.u8(index_or_zero(vol.loop_start));
    out.u8(index_or_zero(vol.loop_end));
    out.u8(index_or_zero(pan.sustain));
    out.u8(index_or_zero(pan.loop_start));
    out.u8(index_or_zero(pan.loop_end));
    out.u8(envelope_flags(vol));
    out.u8(envelope_flags(pan));
    out.u8(instrument.vibrato_type);
    out.u8(instrument.vibrato_sweep);
    out.u8(instrument.vibrato_depth);
    out.u8(instrument.vibrato_rate);
    out.u16(instrument.fadeout);
    // Takes the header to INSTRUMENT_SIZE: the fields before it reach 241 bytes, so 263 - 241 = 22
    // zero bytes follow.
    out.zeros(INSTRUMENT_SIZE - 241); // reserved
}

void sample_header(Bytes& out, const ScoreInstrument& instrument) {
    bool looped = instrument.loop_type != LOOP_NONE;
    // Lengths are stored in bytes: two per 16-bit value.
    out.u32(instrument.length * 2);
    // A sample without a loop gets zero loop start and loop length.
    out.u32(looped ? instrument.loop_start * 2 : 0);
    out.u32(looped ? instrument.loop_length * 2 : 0);
    out.u8(instrument.volume);
    // The signed finetune and relative note go out as two's-complement bytes, so -16 is 0xF0.
    out.u8(static_cast<uint8_t>(instrument.finetune));
    uint8_t type = 0x10; // 16-bit data
    if (instrument.loop_type == LOOP_FORWARD) type |= 0x01;
    if (instrument.loop_type == LOOP_PINGPONG) type |= 0x02;
    out.u8(type);
    out.u8(instrument.panning);
    out.u8(static_cast<uint8_t>(instrument.relative_note));
    out.u8(0); // reserved
    out.text(instrument.name, 22);
}

// Each value is stored as its difference from the one before, modulo 2^16.
void delta_coded(Bytes& out, const std::vector<int16_t>& values, uint32_t length) {
    // `previous` starts at 0, so the first stored value is the sample's own; the wrap keeps jumps
    // exact, so 32767 followed by -32768 is stored as 1.
    uint16_t previous = 0;
    for (uint32_t i = 0; i < length; ++i) {
        // Positions past the end of `values` are written as 0, so the data always holds exactly
        // `length` values.
        uint16_t value = i < values.size() ? static_cast<uint16_t>(values[i]) : 0;
        out.u16(static_cast<uint16_t>(value - previous));
        previous = value;
    }
}

} // namespace

// The header, then every pattern, then for each instrument its header and, when its length is
// above 0, its sample header and data, in the order and counts the header gives.
std::vector<uint8_t> xm_write(const Score& score,
                              const std::vector<std::vector<int16_t>>& sample_values) {
    Bytes out;
    header(out, score);
    for (const ScorePattern& p : score.patterns)
        pattern(out, p);
    // An empty vector, which delta_coded pads with zeros to any length, for instruments past the
    // end of sample_values.
    static const std::vector<int16_t> silence;
    for (size_t i = 0; i < score.instruments.size(); ++i) {
        const ScoreInstrument& instrument = score.instruments[i];
        instrument_header(out, instrument);
        if (instrument.length == 0) continue;
        sample_header(out, instrument);
        delta_coded(out, i < sample_values.size() ? sample_values[i] : silence, instrument.length);
    }
    return std::move(out.data);
}
