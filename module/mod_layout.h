// The MOD file layout (ProTracker and its relatives): where each field lies and how big each
// part is; the one description the MOD reader reads by and the tests' writer writes by. Values
// of more than one byte are big-endian; lengths and loop points count 16-bit words.
#pragma once

#include <cstdint>

// The file's start: the title, then a header for each sample. Offsets from the start of the
// file.
constexpr int MOD_TITLE_AT = 0;
constexpr int MOD_TITLE_SIZE = 20;
constexpr int MOD_SAMPLES_AT = 20; // the first sample header

// Each sample header. Offsets from the header's start.
constexpr int MOD_SAMPLE_HEADER_SIZE = 30;
constexpr int MOD_SAMPLE_NAME_AT = 0;
constexpr int MOD_SAMPLE_NAME_SIZE = 22;
constexpr int MOD_SAMPLE_LENGTH_AT = 22;      // words of data (16 bits)
constexpr int MOD_SAMPLE_FINETUNE_AT = 24;    // the low nibble: -8..7 eighths of a semitone
constexpr int MOD_SAMPLE_VOLUME_AT = 25;      // 0..64
constexpr int MOD_SAMPLE_LOOP_START_AT = 26;  // in words (16 bits)
constexpr int MOD_SAMPLE_LOOP_LENGTH_AT = 28; // in words (16 bits); 0 or 1: no loop
constexpr int MOD_MAX_SAMPLE_VOLUME = 64;

// After the sample headers: song length, restart position, the order table of 128 entries,
// then (with 31 samples) the 4-byte signature that says the channel count, then the patterns.
// The original Soundtracker format has 15 samples and no signature. Offsets from the end of
// the sample headers.
constexpr int MOD_SONG_LENGTH_AT = 0;
constexpr int MOD_RESTART_AT = 1;
constexpr int MOD_ORDERS_AT = 2;
constexpr int MOD_ORDER_TABLE_SIZE = 128;
constexpr int MOD_SIGNATURE_SIZE = 4;
constexpr int MOD_SAMPLE_COUNT = 31;
constexpr int MOD_OLD_SAMPLE_COUNT = 15; // the Soundtracker original

// Where the song fields start and where the patterns start, for either sample count.
constexpr int mod_song_fields_at(int sample_count) {
    return MOD_SAMPLES_AT + sample_count * MOD_SAMPLE_HEADER_SIZE;
}
constexpr int mod_patterns_at(int sample_count, bool signature) {
    return mod_song_fields_at(sample_count) + MOD_ORDERS_AT + MOD_ORDER_TABLE_SIZE +
           (signature ? MOD_SIGNATURE_SIZE : 0);
}
constexpr int MOD_SIGNATURE_AT =
    mod_song_fields_at(MOD_SAMPLE_COUNT) + MOD_ORDERS_AT + MOD_ORDER_TABLE_SIZE; // 1080
static_assert(MOD_SIGNATURE_AT == 1080 && mod_patterns_at(MOD_OLD_SAMPLE_COUNT, false) == 600);

// Each pattern: 64 rows of one 4-byte cell a channel. A cell holds a 12-bit period (0: no
// note), an 8-bit sample number (its high nibble in the first byte's high nibble, its low
// nibble in the third byte's), a 4-bit effect and its 8-bit parameter.
constexpr int MOD_PATTERN_ROWS = 64;
constexpr int MOD_CELL_SIZE = 4;

// The periods of five octaves of notes at finetune 0, from the octave below ProTracker's
// lowest (its octaves 1..3 are the middle three). The song model's note 25 (C-2) is this
// table's first: a ProTracker C-1 (period 856) is the model's C-3, whose Amiga-style period
// is four times 856.
constexpr int MOD_PERIOD_NOTES = 60;
constexpr int MOD_FIRST_NOTE = 25;
constexpr uint16_t MOD_PERIODS[MOD_PERIOD_NOTES] = {
    1712, 1616, 1525, 1440, 1357, 1281, 1209, 1141, 1077, 1017, 961, 907, // C-0 .. B-0
    856,  808,  762,  720,  678,  640,  604,  570,  538,  508,  480, 453, // C-1 .. B-1
    428,  404,  381,  360,  339,  320,  302,  285,  269,  254,  240, 226, // C-2 .. B-2
    214,  202,  190,  180,  170,  160,  151,  143,  135,  127,  120, 113, // C-3 .. B-3
    107,  101,  95,   90,   85,   80,   76,   71,   67,   64,   60,  57,  // C-4 .. B-4
};

// Effects as ProTracker numbers them (the same numbers as in an XM module).
constexpr uint8_t MOD_PORTA_UP = 0x1;
constexpr uint8_t MOD_PORTA_DOWN = 0x2;
constexpr uint8_t MOD_TONE_PORTA = 0x3;
constexpr uint8_t MOD_VIBRATO = 0x4;
constexpr uint8_t MOD_TONE_PORTA_VOLUME_SLIDE = 0x5;
constexpr uint8_t MOD_VIBRATO_VOLUME_SLIDE = 0x6;
constexpr uint8_t MOD_SET_PANNING = 0x8;
constexpr uint8_t MOD_VOLUME_SLIDE = 0xA;
constexpr uint8_t MOD_SET_VOLUME = 0xC;
constexpr uint8_t MOD_EXTENDED = 0xE;
constexpr uint8_t MOD_SET_SPEED = 0xF;
// Extended effects (the parameter's high nibble).
constexpr uint8_t MOD_FILTER = 0x0;
constexpr uint8_t MOD_FINE_PORTA_UP = 0x1;
constexpr uint8_t MOD_FINE_PORTA_DOWN = 0x2;
constexpr uint8_t MOD_COARSE_PANNING = 0x8;
constexpr uint8_t MOD_FINE_VOLUME_UP = 0xA;
constexpr uint8_t MOD_FINE_VOLUME_DOWN = 0xB;
