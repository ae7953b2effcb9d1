// Writing XM modules (and FastTracker 2 instrument files) from readable descriptions: the embedded song's module, the modules of the
// tests and benchmarks, and the odd values a malformed file holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "module/xm_layout.h"

// One cell as the file stores it (XM_NOTE_KEY_OFF is key-off, instruments count from 1).
struct XmCell {
    uint8_t note = 0;
    uint8_t instrument = 0;
    uint8_t volume = 0;
    uint8_t effect = 0;
    uint8_t param = 0;
};

enum class XmCellPacking {
    Smallest, // as trackers write: the five bytes when all are set, else a flag byte and the rest
    Packed,   // always a flag byte (marked packed) followed by the fields that are not 0
    Unpacked, // always the five bytes (a note marked packed cannot be written this way)
};

struct XmPattern {
    uint16_t rows = 64;
    std::vector<XmCell> cells; // row by row, channel by channel; missing cells are empty
    XmCellPacking packing = XmCellPacking::Smallest;
    std::optional<std::vector<uint8_t>> packed_data; // written as it is in place of the cells
    std::optional<uint16_t> packed_size;             // stored in place of the data's size
    uint32_t header_length = XM_PATTERN_HEADER_SIZE; // stored; the header written is the same
};

struct XmEnvelope {
    std::vector<std::pair<uint16_t, uint16_t>> points; // (tick, value), at most 12 are written
    std::optional<uint8_t> point_count;                // stored in place of points.size()
    uint8_t sustain = 0;
    uint8_t loop_start = 0;
    uint8_t loop_end = 0;
    uint8_t flags = 0; // XM_ENVELOPE_ON, _SUSTAIN, _LOOP
};

struct XmSample {
    std::vector<int> values; // the sound (8-bit: -128..127); written delta coded
    bool sixteen_bit = false;
    uint8_t loop = 0;         // XM_SAMPLE_FORWARD_LOOP or XM_SAMPLE_PINGPONG_LOOP
    uint32_t loop_start = 0;  // in samples; written in bytes
    uint32_t loop_length = 0; // in samples; written in bytes
    uint8_t volume = 64;
    int8_t finetune = 0;
    uint8_t panning = 128;
    int8_t relative_note = 0;
    std::string name = "sample";
    std::optional<uint32_t> length_bytes;      // stored in place of the data's length
    std::optional<uint32_t> loop_start_bytes;  // stored in place of loop_start
    std::optional<uint32_t> loop_length_bytes; // stored in place of loop_length
    std::optional<std::vector<uint8_t>> data;  // stored in place of the delta-coded values
    // Written as 4-bit ADPCM with this table of deltas (XM_SAMPLE_ADPCM in the header's packing
    // byte, the length counting values): each value as the nibble of the delta that comes
    // nearest to it from the value written before, the low nibble of each byte first.
    std::optional<std::array<int8_t, XM_ADPCM_TABLE_SIZE>> adpcm_deltas;
};

struct XmInstrument {
    std::string name = "instrument";
    std::vector<XmSample> samples;
    std::array<uint8_t, XM_SAMPLE_MAP_SIZE> sample_map{};
    XmEnvelope volume_envelope;
    XmEnvelope panning_envelope;
    uint8_t vibrato_type = 0;
    uint8_t vibrato_sweep = 0;
    uint8_t vibrato_depth = 0;
    uint8_t vibrato_rate = 0;
    uint16_t fadeout = 0; // as stored: half the loaded value
    // Stored header size; by default XM_INSTRUMENT_SIZE with samples and
    // XM_BARE_INSTRUMENT_SIZE without. The header is padded to it; a smaller value still writes
    // the whole header.
    std::optional<uint32_t> header_size;
    std::optional<uint32_t> stored_header_size; // stored in place of the header's size only
};

struct XmModule {
    std::string title = "korvex test module";
    std::string tracker = "korvex xm writer";
    uint16_t channels = 4;
    std::vector<uint8_t> orders = {0};
    uint16_t restart_position = 0;
    uint16_t flags = XM_LINEAR_FREQUENCIES;
    uint16_t speed = 6;
    uint16_t bpm = 125;
    std::vector<XmPattern> patterns;
    std::vector<XmInstrument> instruments;
    // The order table is cut to header_size - 20 bytes when that is below 256 and padded when
    // it is above.
    uint32_t header_size = XM_DEFAULT_HEADER_SIZE;
    std::optional<uint32_t> stored_header_size; // stored in place of header_size only
    std::optional<uint16_t> song_length;        // stored in place of orders.size()
    std::optional<uint16_t> pattern_count;      // stored in place of patterns.size()
    std::optional<uint16_t> instrument_count;   // stored in place of instruments.size()
};

// Where the writer put things, for tests that cut a file short at a chosen place.
struct XmOffsets {
    std::vector<size_t> patterns;                 // offset of each pattern header
    std::vector<size_t> instruments;              // offset of each instrument header
    std::vector<std::vector<size_t>> sample_data; // offset of each sample's data, per instrument
};

// The module's file; with `offsets`, also where each part of it lies.
std::vector<uint8_t> xm_write(const XmModule& module, XmOffsets* offsets = nullptr);

// The instrument as a FastTracker 2 instrument file (.xi), saying `tracker` wrote it. Its
// header sizes are the standard ones whatever the description says.
std::vector<uint8_t> xi_write(const XmInstrument& instrument, const std::string& tracker);

// The bytes stored as the sample's data: `data` when set, else its values delta coded or
// ADPCM packed.
std::vector<uint8_t> xm_sample_bytes(const XmSample& sample);

// Sets the cell at row `row`, channel `channel` of a pattern of `channels` channels.
void xm_set_cell(XmPattern& pattern, int channels, int row, int channel, XmCell cell);
