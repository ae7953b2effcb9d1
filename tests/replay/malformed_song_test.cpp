// Songs that no valid module holds, played for thousands of ticks: the engine stays inside the
// song's data and hands the mixer only what it can play (run under the sanitizers in CI).
#include <gtest/gtest.h>

#include <functional>

#include "tests/replay/replay_fixture.h"
#include "tests/support/replay_invariants.h"

namespace {

// Each case is played for this many ticks after its start, and the replay state is checked for a
// fault after every one of them.
constexpr int PLAYED_TICKS = 3000;

// A deterministic stream of bytes for the pattern of every kind of cell.
struct ByteSource {
    // Advanced as a linear congruential generator; the unsigned arithmetic wraps modulo 2^32, so
    // the same seed always yields the same cells and a failing tick can be replayed.
    uint32_t state;
    uint8_t next() {
        state = state * 1664525u + 1013904223u;
        // Returns the top byte, because the low bits of such a generator repeat with much shorter
        // periods.
        return static_cast<uint8_t>(state >> 24);
    }
};

// Draws five bytes per cell in a fixed order, so note and volume take any value 0..255. The
// instrument is kept to 0..3 and the effect to 0..effect_limit-1; with a limit of 36 the effects
// are 0..35, with 256 any byte.
std::vector<Cell> random_cells(uint32_t seed, int count, int effect_limit) {
    ByteSource bytes{seed};
    std::vector<Cell> cells(count);
    for (Cell& cell : cells) {
        cell.note = bytes.next();
        cell.instrument = bytes.next() % 4;
        cell.volume = bytes.next();
        cell.effect = static_cast<uint8_t>(bytes.next() % effect_limit);
        cell.param = bytes.next();
    }
    return cells;
}

// before_start builds the song before TestSong::start; after_start edits it once playback has
// begun. channels defaults to 4 and is raised only for the case that needs more.
struct Case {
    const char* what;
    std::function<void(TestSong&)> before_start;
    std::function<void(TestSong&)> after_start = [](TestSong&) {};
    int channels = 4;
};

// Three instruments at the edges of pitch: a forward loop over 100..400, a ping-pong copy raised
// by 100 relative notes, and one lowered by 100 with the lowest finetune. The cells below pair B-7
// with 02 and C-0 with 03 to push periods to their extremes.
void looped_instruments(TestSong& t) {
    SampleSpec forward;
    forward.loop_start = 100;
    forward.loop_length = 300;
    forward.loop_type = LOOP_FORWARD;
    t.instrument(forward);
    SampleSpec pingpong = forward;
    pingpong.loop_type = LOOP_PINGPONG;
    pingpong.relative_note = 100;
    t.instrument(pingpong);
    SampleSpec low;
    low.relative_note = -100;
    low.finetune = -128;
    t.instrument(low);
}

} // namespace

TEST(MalformedSong, PlaysOnInsideItsData) {
    const Case cases[] = {
        {"more channels than channel records",
         [](TestSong& t) {
             t.instrument();
             // 4 rows of 40 cells each, so every row addresses 40 channels.
             std::vector<Cell> cells(4 * 40, parse_cell("C-4 01 .. 037"));
             t.pattern(4, cells);
         },
         [](TestSong&) {}, 40},
        {"instrument numbers 129..255 and sample map entries beyond the samples",
         [](TestSong& t) {
             Instrument& instrument = t.instrument();
             for (int n = 0; n < SAMPLE_MAP_NOTES; n++)
                 instrument.sample_map[n] = static_cast<uint8_t>(n * 3);
             std::vector<Cell> cells;
             for (int i = 0; i < 64; i++) {
                 Cell cell = parse_cell("C-4 01 .. ...");
                 // Notes cycle through 1..96 while instrument numbers step by 4 through 0..252.
                 cell.note = static_cast<uint8_t>(1 + i % 96);
                 cell.instrument = static_cast<uint8_t>(i * 4);
                 cells.push_back(cell);
             }
             t.pattern(64, cells);
         }},
        {"envelope indices beyond their points and point counts above 12",
         [](TestSong& t) {
             Instrument& instrument = t.instrument();
             // Both counts exceed the 12 points the arrays hold, the volume loop starts after it
             // ends, and the sustain index lies past every point.
             instrument.volume_point_count = 255;
             instrument.panning_point_count = 13;
             instrument.volume_envelope_flags = ENVELOPE_ON | ENVELOPE_SUSTAIN | ENVELOPE_LOOP;
             instrument.panning_envelope_flags = ENVELOPE_ON | ENVELOPE_LOOP;
             instrument.volume_sustain = 200;
             instrument.volume_loop_start = 255;
             instrument.volume_loop_end = 3;
             instrument.panning_loop_start = 12;
             instrument.panning_loop_end = 0;
             for (int p = 0; p < ENVELOPE_POINTS; p++) {
                 instrument.volume_envelope[p] = {static_cast<uint16_t>(p * 2), 65535};
                 // Volume ticks rise while panning ticks fall, and all values are far above 64.
                 instrument.panning_envelope[p] = {static_cast<uint16_t>(30 - p), 40000};
             }
             // L20 and LFF move the envelope position while these indices are in force, both
             // before and after key-off.
             t.pattern({"C-4 01 .. ...", "--- .. .. L20", "=== .. .. ...", "C-4 01 .. LFF"});
         }},
        {"envelopes switched on with fewer than two points",
         [](TestSong& t) {
             Instrument& instrument = t.instrument();
             instrument.volume_envelope_flags = ENVELOPE_ON | ENVELOPE_LOOP;
             instrument.panning_envelope_flags = ENVELOPE_ON;
             instrument.panning_point_count = 1;
             t.pattern({"C-4 01 .. L05", "=== .. .. L00"});
         }},
        {"auto-vibrato outside the format at full depth and rate",
         [](TestSong& t) {
             Instrument& instrument = t.instrument();
             instrument.vibrato_type = 9;
             instrument.vibrato_depth = 255;
             instrument.vibrato_rate = 255;
             instrument.vibrato_sweep = 255;
             // The second instrument, which row 1 selects with 02 and whose vibrato runs at full
             // depth as well.
             t.instrument().vibrato_depth = 255;
             t.pattern({"C-4 01 .. ...", "C-4 02 .. 4FF"});
         }},
        {"extra fine portamento far below period 0",
         [](TestSong& t) {
             t.instrument();
             t.pattern({"B-7 01 .. X1F", "--- .. .. E1F", "--- .. .. X10"});
             t.orders({0, 1, 2}, 1);
         }},
        {"portamento down without end in Amiga periods",
         [](TestSong& t) {
             looped_instruments(t);
             t.pattern({"C-0 03 .. 2FF", "--- .. .. 200", "--- .. .. E2F"});
             t.orders({0, 1, 2}, 1);
         }},
        {"extreme relative notes with arpeggio, both modes",
         [](TestSong& t) {
             looped_instruments(t);
             t.pattern({"B-7 02 .. 0FF", "C-0 03 .. 0FF", "B-7 02 .. 3FF", "C-0 01 .. 5FF"});
         }},
        {"notes 97..254",
         [](TestSong& t) {
             t.instrument();
             std::vector<Cell> cells;
             for (int note = 97; note < 255; note++) {
                 Cell cell{};
                 cell.note = static_cast<uint8_t>(note);
                 cell.instrument = 1;
                 cells.push_back(cell);
             }
             t.pattern(static_cast<int>(cells.size()), cells);
         }},
        {"sample offsets on loops that run past the sample's end",
         [](TestSong& t) {
             t.instrument();
             t.pattern({"C-4 01 .. 9FF", "C-4 01 .. 903", "C-4 01 .. E91"});
         },
         [](TestSong& t) {
             // 900 + 500 places the loop end at 1400, which the case's name says lies past the
             // sample's end; it is set after start, so the engine meets it during playback.
             t.sample(1).loop_start = 900;
             t.sample(1).loop_length = 500;
             t.sample(1).loop_type = LOOP_FORWARD;
         }},
        {"volume-column panning slides that never stop",
         [](TestSong& t) {
             t.instrument();
             t.pattern({"C-4 01 EF ...", "--- .. EF ...", "--- .. DF PF0"});
             t.orders({0, 1}, 1);
         }},
        {"speed 0 with pattern delays and loops",
         [](TestSong& t) {
             t.instrument();
             // Speed 0 together with a pattern delay of 15 and a pattern loop of 15 repeats.
             t.pattern({"C-4 01 .. F00", "--- .. .. EEF", "--- .. .. E60", "--- .. .. E6F"});
         }},
        {"no instruments or patterns behind their counts",
         [](TestSong& t) { t.pattern({"C-4 01 .. ..."}); },
         [](TestSong& t) {
             // The count promises three instruments behind a null array.
             t.song.instruments = nullptr;
             t.song.instrument_count = 3;
         }},
        {"no pattern array", [](TestSong& t) { t.pattern({"C-4 01 .. ..."}); },
         [](TestSong& t) { t.song.patterns = nullptr; }},
        {"restart position and song length beyond the order table",
         [](TestSong& t) {
             t.instrument();
             t.pattern({"C-4 01 .. D00"});
             // The restart position of 300 lies beyond the three orders, and song_length is then
             // raised to 1000 once playback has begun.
             t.orders({0, 5, 0}, 300);
         },
         [](TestSong& t) { t.song.song_length = 1000; }},
        {"cells of every kind, effects 0..35",
         [](TestSong& t) {
             looped_instruments(t);
             t.pattern(64, random_cells(1, 64 * 4, 36));
             t.pattern(64, random_cells(2, 64 * 4, 36));
         }},
        {"cells of every kind, effects 0..255",
         [](TestSong& t) {
             looped_instruments(t);
             t.pattern(64, random_cells(3, 64 * 4, 256));
         }},
    };
    for (const Case& c : cases) {
        TestSong t(c.channels);
        c.before_start(t);
        t.start(3);
        c.after_start(t);
        for (int tick = 0; tick < PLAYED_TICKS; tick++) {
            t.tick();
            // ASSERT ends the test at the first faulting tick, and the message names the case and
            // the tick.
            ASSERT_EQ(replay_invariant_fault(t.replay), "") << c.what << ", tick " << tick;
        }
    }
}

TEST(MalformedSong, RandomCellsInBothFrequencyModes) {
    // The same random song is played once with linear and once with Amiga frequencies, from
    // different seeds.
    for (bool linear : {true, false}) {
        TestSong t(4, linear);
        looped_instruments(t);
        t.pattern(64, random_cells(linear ? 7 : 8, 64 * 4, 36));
        t.start(2);
        for (int tick = 0; tick < PLAYED_TICKS; tick++) {
            t.tick();
            ASSERT_EQ(replay_invariant_fault(t.replay), "")
                << (linear ? "linear" : "amiga") << ", tick " << tick;
        }
    }
}
