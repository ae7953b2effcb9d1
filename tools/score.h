// The score: a module as the musician writes it, before it becomes XM bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "module/song.h"

// One envelope of an instrument; sustain and loop indices are -1 when unused.
struct ScoreEnvelope {
    std::vector<EnvelopePoint> points;
    int sustain = -1;
    int loop_start = -1;
    int loop_end = -1;
};

// Where an instrument's sample sound comes from: a render slot, whole or in part.
struct ScoreSlot {
    int slot = 0;          // 0: none; the sample is silent and `length` is as written
    uint32_t numerator = 1; // `first N/D`: the first N/D of the slot's samples (rounded down)
    uint32_t denominator = 1;
    uint32_t less = 0; // `less K`: K samples fewer
    int line = 0;      // where the score names the slot
};

struct ScoreInstrument {
    std::string name;
    uint32_t length = 0; // in 16-bit sample values; 0 = no sample; for a slot, its length
    ScoreSlot sound;
    uint8_t volume = 64;
    uint8_t panning = 128;
    int8_t relative_note = 0;
    int8_t finetune = 0;
    uint8_t loop_type = LOOP_NONE;
    uint32_t loop_start = 0;
    uint32_t loop_length = 0;
    bool loop_to_end = false; // the loop length is `rest`: from its start to the sample's end
    int loop_line = 0;        // where the score gives the loop
    ScoreEnvelope volume_envelope;
    ScoreEnvelope panning_envelope;
    uint8_t vibrato_type = 0;
    uint8_t vibrato_sweep = 0;
    uint8_t vibrato_depth = 0;
    uint8_t vibrato_rate = 0;
    uint16_t fadeout = 0; // as stored in the file
};

struct ScorePattern {
    int rows = 0;
    std::vector<Cell> cells; // rows * channel_count, row by row
};

struct Score {
    std::string title;
    int channel_count = 0;
    int speed = 0;
    int bpm = 0;
    int restart_position = 0;
    bool linear_frequencies = true;
    std::vector<uint8_t> orders;
    std::vector<ScoreInstrument> instruments; // instrument n of a cell is entry n - 1
    std::vector<ScorePattern> patterns;       // indexed by pattern number
};

// Where a score is wrong: the 1-based line and what is wrong there.
struct ScoreError {
    int line = 0;
    std::string message;
};
