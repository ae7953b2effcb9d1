// The song model: an XM module in memory, as the loader leaves it. Read-only from then on: any
// number of playbacks may read one song at once.
#pragma once

#include <cstdint>

constexpr int MAX_CHANNELS = 32;
constexpr int MAX_INSTRUMENT_SAMPLES = 16;
constexpr int MAX_INSTRUMENTS = 128;
constexpr int SAMPLE_MAP_NOTES = 96;
constexpr int ENVELOPE_POINTS = 12;
constexpr int ORDER_TABLE_SIZE = 256;
constexpr int DEFAULT_PATTERN_ROWS = 64;
constexpr int ITEM_NAME_LENGTH = 22; // an instrument's or a sample's name

constexpr uint8_t NOTE_KEY_OFF = 255;
constexpr uint16_t SONG_LINEAR_FREQUENCIES = 0x0001;

constexpr uint8_t ENVELOPE_ON = 0x01;
constexpr uint8_t ENVELOPE_SUSTAIN = 0x02;
constexpr uint8_t ENVELOPE_LOOP = 0x04;

constexpr uint8_t LOOP_NONE = 1;
constexpr uint8_t LOOP_FORWARD = 2;
constexpr uint8_t LOOP_PINGPONG = 4;

// Fills each sample's fresh, zero-filled buffer (length + 8 values) in place of the stored data
// while a module loads: how a program puts sounds of its own into a module's instruments.
struct SampleLoadHook {
    void (*fill)(void* user, int16_t* data, int32_t byte_count, int32_t bits,
                 int32_t instrument_index, int32_t sample_index);
    void* user;
    // When set, asked first: the length in values that the hook gives the sample, which then
    // holds 16-bit values (its loop cut back to fit, with a warning); -1: the hook leaves the
    // sample alone, and it holds what the file stores. Unset, the hook fills every sample at
    // the length and bits the file gives.
    int32_t (*length)(void* user, int32_t instrument_index, int32_t sample_index) = nullptr;
};

struct Cell {
    uint8_t note;       // 0 none, 1..96 a note, NOTE_KEY_OFF
    uint8_t instrument; // 0 none, 1..128
    uint8_t volume;     // volume-column byte
    uint8_t effect;     // 0..35
    uint8_t param;
};

struct Pattern {
    int rows;
    Cell* cells; // rows * channel_count cells; row r, channel c at r * channel_count + c
};

struct EnvelopePoint {
    uint16_t tick;
    uint16_t value;
};

struct Sample {
    int16_t* data; // length + 8 values, or null for an empty sample
    uint32_t length;
    uint32_t loop_start;
    uint32_t loop_length;
    uint8_t volume;
    int8_t finetune;
    uint32_t panning;
    uint8_t bits;
    uint8_t loop_type;
    int8_t relative_note;
    char name[ITEM_NAME_LENGTH + 1]; // trailing spaces removed
};

struct Instrument {
    uint32_t sample_count;
    const Sample* samples[MAX_INSTRUMENT_SAMPLES]; // slots from sample_count on: empty_sample
    uint8_t sample_map[SAMPLE_MAP_NOTES];
    EnvelopePoint volume_envelope[ENVELOPE_POINTS];
    EnvelopePoint panning_envelope[ENVELOPE_POINTS];
    uint8_t volume_point_count;
    uint8_t panning_point_count;
    uint8_t volume_sustain;
    uint8_t volume_loop_start;
    uint8_t volume_loop_end;
    uint8_t panning_sustain;
    uint8_t panning_loop_start;
    uint8_t panning_loop_end;
    uint8_t volume_envelope_flags;
    uint8_t panning_envelope_flags;
    uint8_t vibrato_type;
    uint8_t vibrato_sweep;
    uint8_t vibrato_depth;
    uint8_t vibrato_rate;
    uint16_t fadeout;
    char name[ITEM_NAME_LENGTH + 1]; // trailing spaces removed
};

constexpr int SONG_TITLE_LENGTH = 20;
constexpr int SONG_FORMAT_LENGTH = 39;

// The panning heard hard left and hard right: the mixer gives a voice's left output the share
// panning / 255 of its volume, so 255 is the left.
constexpr uint8_t PANNING_LEFT = 255;
constexpr uint8_t PANNING_RIGHT = 0;

struct Song {
    char title[SONG_TITLE_LENGTH + 1];   // the module's name, trailing spaces removed
    char tracker[SONG_TITLE_LENGTH + 1]; // the program that wrote it, likewise
    // The kind of file the song was read from, as --info shows it: "XM 1.04",
    // "MOD, 4 channels (M.K.)".
    char format[SONG_FORMAT_LENGTH + 1];
    // Set (for MOD files): channel c starts at channel_panning[c] and keeps its panning when an
    // instrument number resets the instrument; only the panning effects move it. Clear (XM):
    // every instrument number takes its sample's panning.
    bool panning_by_channel;
    uint8_t channel_panning[MAX_CHANNELS];
    Pattern* patterns;
    Instrument* instruments;
    int16_t song_length;
    int16_t restart_position;
    int16_t channel_count;
    int used_pattern_count;
    int pattern_count;
    // From instrument_count through order_table the layout follows the file header.
    int16_t instrument_count;
    uint16_t flags;
    uint16_t default_speed;
    uint16_t default_bpm;
    uint8_t order_table[ORDER_TABLE_SIZE];
    uint8_t default_global_volume;
};

// Stand-ins for a missing instrument or sample; all zero, never freed, never written.
extern const Instrument empty_instrument;
extern const Sample empty_sample;
