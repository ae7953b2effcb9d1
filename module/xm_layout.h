// The XM file layout: where each field lies, how big each part is, and what its flag bits mean;
// the one description the loader reads by and the writer writes by. All values little-endian.
#pragma once

#include <cstdint>

// The file's start: signature, module name, an end mark, the name of the tracker that wrote
// it and the format version; then the header proper, which counts its own size and runs to the
// first pattern. Offsets from the start of the file.
constexpr char XM_SIGNATURE[] = "Extended Module: "; // what every module starts with
constexpr int XM_SIGNATURE_SIZE = 17;                // its bytes, without the closing zero
constexpr int XM_NAME_SIZE = 20;                     // the module's and the tracker's names
constexpr int XM_TITLE_AT = 17;                      // the module's name
constexpr int XM_TITLE_END_AT = 37;                  // the byte that closes the module's name
constexpr uint8_t XM_TITLE_END = 0x1A;               // its value
constexpr int XM_TRACKER_AT = 38;                    // the tracker's name
constexpr int XM_VERSION_AT = 58;                    // the format version (16 bits)
constexpr uint16_t XM_VERSION = 0x0104;              // the version written: 1.04
constexpr int XM_HEADER_AT = 60;                     // the header proper, at its size
static_assert(XM_TITLE_AT == XM_SIGNATURE_SIZE && XM_TITLE_END_AT == XM_TITLE_AT + XM_NAME_SIZE &&
              XM_TRACKER_AT == XM_TITLE_END_AT + 1 &&
              XM_VERSION_AT == XM_TRACKER_AT + XM_NAME_SIZE && XM_HEADER_AT == XM_VERSION_AT + 2);

// The header proper: fixed fields, 16 bits each but the first, then the order table. Offsets
// from XM_HEADER_AT.
constexpr int XM_HEADER_SIZE_AT = 0;       // the header's size (32 bits), counting this field
constexpr int XM_SONG_LENGTH_AT = 4;       // orders the song plays
constexpr int XM_RESTART_AT = 6;           // the order the song restarts at
constexpr int XM_CHANNELS_AT = 8;          // channels of every pattern
constexpr int XM_PATTERN_COUNT_AT = 10;    // patterns stored after the header
constexpr int XM_INSTRUMENT_COUNT_AT = 12; // instruments stored after the patterns
constexpr int XM_FLAGS_AT = 14;            // song flags: XM_LINEAR_FREQUENCIES
constexpr int XM_SPEED_AT = 16;            // ticks a row at the start
constexpr int XM_BPM_AT = 18;              // tempo at the start
constexpr int XM_ORDER_TABLE_AT = 20;      // the order table, a pattern number a byte
constexpr int XM_SPEED_MIN = 1;            // the tempo a tracker can set: ticks a row ...
constexpr int XM_SPEED_MAX = 31;
constexpr int XM_BPM_MIN = 32;             // ... and beats per minute
constexpr int XM_BPM_MAX = 255;
constexpr int XM_HEADER_FIXED_SIZE = 20;   // the fixed fields' bytes, before the order table
constexpr int XM_ORDER_TABLE_SIZE = 256;   // entries of a whole order table
// The size trackers write: the fixed fields and a whole order table.
constexpr int XM_DEFAULT_HEADER_SIZE = XM_HEADER_FIXED_SIZE + XM_ORDER_TABLE_SIZE;
constexpr uint16_t XM_LINEAR_FREQUENCIES = 0x0001; // song flag: linear, not Amiga, frequencies

// Each pattern: a header, then its packed cells, row by row, channel by channel. Offsets from
// the pattern's start.
constexpr int XM_PATTERN_HEADER_SIZE = 9;  // the bytes of the header
constexpr int XM_PATTERN_LENGTH_AT = 0;    // the header's length (32 bits)
constexpr int XM_PATTERN_PACKING_AT = 4;   // packing type, always 0
constexpr int XM_PATTERN_ROWS_AT = 5;      // rows (16 bits)
constexpr int XM_PATTERN_DATA_SIZE_AT = 7; // bytes of packed cells (16 bits); 0: all empty

// A cell is either its five fields, or a first byte marked packed whose low bits say which
// fields follow it (the others are 0).
constexpr int XM_CELL_FIELDS = 5;        // note, instrument, volume, effect, parameter
constexpr uint8_t XM_CELL_PACKED = 0x80; // the first byte's mark of a packed cell
constexpr uint8_t XM_CELL_FIELD_BITS[XM_CELL_FIELDS] = {0x01, 0x02, 0x04, 0x08, 0x10}; // follows
constexpr uint8_t XM_CELL_ALL_FIELDS = 0x1F; // every field follows
constexpr uint8_t XM_NOTE_KEY_OFF = 97;      // the note that releases the key; 1..96 play

// Each instrument: a header of its stated size, then the headers of its samples, then their
// data, sample by sample. An instrument without samples ends its header at the sample count;
// one with samples goes on with the fields its samples share. Offsets from the instrument's
// start; the fields are a byte each unless said otherwise.
constexpr int XM_INSTRUMENT_SIZE_AT = 0;       // the header's size (32 bits)
constexpr int XM_INSTRUMENT_NAME_AT = 4;       // the instrument's name
constexpr int XM_INSTRUMENT_NAME_SIZE = 22;    // its bytes
constexpr int XM_INSTRUMENT_TYPE_AT = 26;      // always 0
constexpr int XM_SAMPLE_COUNT_AT = 27;         // samples (16 bits)
constexpr int XM_BARE_INSTRUMENT_SIZE = 29;    // the header of an instrument without samples
constexpr int XM_SAMPLE_HEADER_SIZE_AT = 29;   // each sample header's size (32 bits)
constexpr int XM_SAMPLE_MAP_AT = 33;           // the sample each note plays
constexpr int XM_SAMPLE_MAP_SIZE = 96;         // its entries: one a note
constexpr int XM_VOLUME_ENVELOPE_AT = 129;     // the volume envelope's points
constexpr int XM_PANNING_ENVELOPE_AT = 177;    // the panning envelope's points
constexpr int XM_ENVELOPE_POINTS = 12;         // points of each envelope
constexpr int XM_ENVELOPE_POINT_SIZE = 4;      // a point: tick, then value (16 bits each)
constexpr int XM_ENVELOPE_SIZE = 48;           // an envelope's points
constexpr int XM_VOLUME_POINT_COUNT_AT = 225;  // the volume envelope's points in use
constexpr int XM_PANNING_POINT_COUNT_AT = 226; // the panning envelope's points in use
constexpr int XM_VOLUME_SUSTAIN_AT = 227;      // the volume envelope's sustain point
constexpr int XM_VOLUME_LOOP_START_AT = 228;   // its loop's first point
constexpr int XM_VOLUME_LOOP_END_AT = 229;     // its loop's last point
constexpr int XM_PANNING_SUSTAIN_AT = 230;     // the panning envelope's sustain point
constexpr int XM_PANNING_LOOP_START_AT = 231;  // its loop's first point
constexpr int XM_PANNING_LOOP_END_AT = 232;    // its loop's last point
constexpr int XM_VOLUME_FLAGS_AT = 233;        // the volume envelope's XM_ENVELOPE_* bits
constexpr int XM_PANNING_FLAGS_AT = 234;       // the panning envelope's XM_ENVELOPE_* bits
constexpr int XM_VIBRATO_TYPE_AT = 235;        // auto-vibrato waveform
constexpr int XM_VIBRATO_SWEEP_AT = 236;       // auto-vibrato sweep
constexpr int XM_VIBRATO_DEPTH_AT = 237;       // auto-vibrato depth
constexpr int XM_VIBRATO_RATE_AT = 238;        // auto-vibrato rate
constexpr int XM_FADEOUT_AT = 239;             // fade-out speed (16 bits)
constexpr int XM_INSTRUMENT_FIELDS_END = 241;  // past the last field; reserved bytes follow
constexpr int XM_INSTRUMENT_SIZE = 263;        // the header of an instrument with samples
static_assert(XM_ENVELOPE_SIZE == XM_ENVELOPE_POINTS * XM_ENVELOPE_POINT_SIZE &&
              XM_SAMPLE_MAP_AT + XM_SAMPLE_MAP_SIZE == XM_VOLUME_ENVELOPE_AT &&
              XM_VOLUME_ENVELOPE_AT + XM_ENVELOPE_SIZE == XM_PANNING_ENVELOPE_AT &&
              XM_PANNING_ENVELOPE_AT + XM_ENVELOPE_SIZE == XM_VOLUME_POINT_COUNT_AT);
constexpr uint8_t XM_ENVELOPE_ON = 0x01;      // the envelope acts
constexpr uint8_t XM_ENVELOPE_SUSTAIN = 0x02; // it holds at its sustain point
constexpr uint8_t XM_ENVELOPE_LOOP = 0x04;    // it loops

// Each sample header; lengths and loop points count bytes, two a value of 16-bit data. The
// data is stored delta coded: each value as its difference from the one before (the first from
// 0), modulo 256 or 65536. Offsets from the header's start.
constexpr int XM_SAMPLE_HEADER_SIZE = 40; // the bytes of the header
constexpr int XM_SAMPLE_LENGTH_AT = 0;    // bytes of data (32 bits)
constexpr int XM_LOOP_START_AT = 4;       // the loop's start (32 bits)
constexpr int XM_LOOP_LENGTH_AT = 8;      // the loop's length (32 bits)
constexpr int XM_SAMPLE_VOLUME_AT = 12;   // 0..64
constexpr int XM_FINETUNE_AT = 13;        // signed
constexpr int XM_SAMPLE_TYPE_AT = 14;     // loop kind and data width: XM_SAMPLE_* bits
constexpr int XM_SAMPLE_PANNING_AT = 15;  // 0 left .. 255 right
constexpr int XM_RELATIVE_NOTE_AT = 16;   // semitones added to the note played, signed
constexpr int XM_SAMPLE_PACKING_AT = 17;  // reserved: 0, or XM_SAMPLE_ADPCM
constexpr int XM_SAMPLE_NAME_AT = 18;     // the sample's name
constexpr int XM_SAMPLE_NAME_SIZE = 22;   // its bytes
static_assert(XM_SAMPLE_NAME_AT + XM_SAMPLE_NAME_SIZE == XM_SAMPLE_HEADER_SIZE);
constexpr uint8_t XM_SAMPLE_FORWARD_LOOP = 0x01;  // loops forward
constexpr uint8_t XM_SAMPLE_PINGPONG_LOOP = 0x02; // loops back and forth
constexpr uint8_t XM_SAMPLE_16_BIT = 0x10;        // 16-bit values; 8-bit without
// The packing byte's mark of 8-bit data stored as 4-bit ADPCM, as ModPlug Tracker writes it: a
// table of signed deltas, then a nibble a value, picking the delta added to the value before,
// the low nibble of each byte first. The sample's length then counts values.
constexpr uint8_t XM_SAMPLE_ADPCM = 0xAD;
constexpr int XM_ADPCM_TABLE_SIZE = 16; // the deltas' table, a byte each

// A FastTracker 2 instrument file (.xi): one instrument on its own, as trackers save and load
// it. Its own start, then the module instrument header's fields from the sample map through the
// reserved bytes, the sample count (16 bits), the sample headers and their data as in a module.
constexpr char XI_SIGNATURE[] = "Extended Instrument: ";
constexpr int XI_SIGNATURE_SIZE = 21;
constexpr int XI_NAME_AT = 21;     // the instrument's name (XM_INSTRUMENT_NAME_SIZE bytes)
constexpr int XI_NAME_END_AT = 43; // the byte that closes the name (XM_TITLE_END)
constexpr int XI_TRACKER_AT = 44;  // the tracker's name (XM_NAME_SIZE bytes)
constexpr int XI_VERSION_AT = 64;  // the format version (16 bits)
constexpr int XI_SETTINGS_AT = 66; // the instrument's settings
constexpr int XI_SAMPLE_COUNT_AT = XI_SETTINGS_AT + XM_INSTRUMENT_SIZE - XM_SAMPLE_MAP_AT;
constexpr uint16_t XI_VERSION = 0x0102; // the version written: 1.02
static_assert(XI_NAME_AT == XI_SIGNATURE_SIZE &&
              XI_NAME_END_AT == XI_NAME_AT + XM_INSTRUMENT_NAME_SIZE &&
              XI_TRACKER_AT == XI_NAME_END_AT + 1 && XI_VERSION_AT == XI_TRACKER_AT + XM_NAME_SIZE &&
              XI_SETTINGS_AT == XI_VERSION_AT + 2 && XI_SAMPLE_COUNT_AT == 0x128);
