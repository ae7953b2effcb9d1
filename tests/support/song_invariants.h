// What every loaded Song guarantees the replay engine and the mixer, whatever file it came
// from: checked by tests and by the fuzzer after every successful load.
#pragma once

#include <string>

#include "module/song.h"

namespace detail {

// The second number is left out when negative: describe("x", 3) gives "x (3)" and describe("x", 3,
// 5) gives "x (3, 5)".
inline std::string describe(const char* what, int a, int b = -1) {
    std::string text = what;
    text += " (" + std::to_string(a);
    if (b >= 0) text += ", " + std::to_string(b);
    return text + ")";
}

inline std::string sample_fault(const Sample& sample, int i, int j) {
    if ((sample.data == nullptr) != (sample.length == 0))
        return describe("data present exactly when the length is not 0", i, j);
    if (sample.volume > 64) return describe("volume at most 64", i, j);
    if (sample.loop_type != LOOP_NONE && sample.loop_type != LOOP_FORWARD &&
        sample.loop_type != LOOP_PINGPONG)
        return describe("a known loop type", i, j);
    // The sum is taken in 64 bits, so a large start plus length cannot wrap round below the length
    // and pass.
    if (uint64_t{sample.loop_start} + sample.loop_length > sample.length)
        return describe("loop inside the sample", i, j);
    // An unlooped sample must report a loop over all of it: length 100 means start 0 and length
    // 100.
    if (sample.loop_type == LOOP_NONE &&
        (sample.loop_start != 0 || sample.loop_length != sample.length))
        return describe("no loop: loop over the whole sample", i, j);
    if (sample.loop_type != LOOP_NONE && sample.loop_length == 0)
        return describe("a loop is not empty", i, j);
    // Whatever width the file stored, loaded data must be 16-bit.
    if (sample.data && sample.bits != 16) return describe("loaded data is 16-bit", i, j);
    return {};
}

inline std::string instrument_fault(const Instrument& instrument, int i) {
    if (instrument.sample_count > MAX_INSTRUMENT_SAMPLES) return describe("at most 16 samples", i);
    for (int j = 0; j < MAX_INSTRUMENT_SAMPLES; ++j) {
        const Sample* sample = instrument.samples[j];
        // Slots past sample_count must all point to the shared empty_sample, and used slots to a
        // record of their own. With sample_count 3, slots 3 and up must be &empty_sample.
        if (j >= static_cast<int>(instrument.sample_count)) {
            if (sample != &empty_sample) return describe("spare slot holds the empty sample", i, j);
            continue;
        }
        if (!sample || sample == &empty_sample) return describe("own sample record", i, j);
        std::string fault = sample_fault(*sample, i, j);
        if (!fault.empty()) return fault;
    }
    struct Envelope {
        uint8_t count, loop_start, flags;
    };
    // Both envelopes go through the same three checks.
    for (Envelope e : {Envelope{instrument.volume_point_count, instrument.volume_loop_start,
                                instrument.volume_envelope_flags},
                       Envelope{instrument.panning_point_count, instrument.panning_loop_start,
                                instrument.panning_envelope_flags}}) {
        if (e.count > ENVELOPE_POINTS) return describe("at most 12 envelope points", i);
        // Any nonzero flags count as on. An envelope that is on needs at least two points, and its
        // loop start must name one of them: with 3 points, 0..2.
        if (e.flags != 0 && e.count < 2) return describe("an envelope that is on has 2 points", i);
        if (e.flags != 0 && e.loop_start >= e.count)
            return describe("envelope loop start is a point", i);
    }
    return {};
}

inline std::string cell_fault(const Cell& cell, int pattern, int index) {
    if (cell.note > 96 && cell.note != NOTE_KEY_OFF)
        return describe("note 0..96 or key-off", pattern, index);
    if (cell.instrument > 128) return describe("instrument 0..128", pattern, index);
    if (cell.effect > 35) return describe("effect 0..35", pattern, index);
    return {};
}

} // namespace detail

// Empty when the song keeps every guarantee; else the first one it breaks, with the numbers of
// the pattern, instrument or sample concerned.
inline std::string song_invariant_fault(const Song& song) {
    using namespace detail;
    // Checks run song-wide first, then each pattern's cells, then each instrument, and the first
    // fault found is returned.
    if (song.channel_count < 1 || song.channel_count > MAX_CHANNELS)
        return describe("1..32 channels", song.channel_count);
    if (song.song_length < 1 || song.song_length > ORDER_TABLE_SIZE)
        return describe("song length 1..256", song.song_length);
    if (song.restart_position < 0 || song.restart_position >= song.song_length)
        return describe("restart inside the song", song.restart_position);
    if (song.default_bpm == 0) return "a BPM above 0";
    if (song.pattern_count > ORDER_TABLE_SIZE)
        return describe("at most 256 patterns", song.pattern_count);
    for (int k = 0; k < song.song_length; ++k)
        if (song.order_table[k] >= song.pattern_count) return describe("order names a pattern", k);
    if (song.pattern_count > 0 && !song.patterns) return "pattern records";
    for (int p = 0; p < song.pattern_count; ++p) {
        const Pattern& pattern = song.patterns[p];
        if (pattern.rows < 1 || !pattern.cells) return describe("a pattern has rows", p);
        // Each pattern holds rows × channel_count cells, so 64 rows of 4 channels means 256 cells
        // are checked.
        int cell_count = pattern.rows * song.channel_count;
        for (int k = 0; k < cell_count; ++k) {
            std::string fault = cell_fault(pattern.cells[k], p, k);
            if (!fault.empty()) return fault;
        }
    }
    if (song.instrument_count < 0 || song.instrument_count > MAX_INSTRUMENTS)
        return describe("0..128 instruments", song.instrument_count);
    for (int i = 0; i < song.instrument_count; ++i) {
        std::string fault = instrument_fault(song.instruments[i], i);
        if (!fault.empty()) return fault;
    }
    return {};
}
