// Small songs built in test code and played tick by tick on the real engine, with the voice
// and channel fields a listener depends on at hand.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "replay/replay.h"
#include "module/song.h"
#include "replay/tick_sequencer.h"

// One sample of a test instrument. A loop length of 0 means no loop.
struct SampleSpec {
    uint32_t length = 1000;
    uint32_t loop_start = 0;
    uint32_t loop_length = 0;
    uint8_t loop_type = LOOP_NONE;
    uint8_t volume = 64;
    int8_t finetune = 0;
    uint32_t panning = 128;
    int8_t relative_note = 0;
};

inline SampleSpec sample_with(uint8_t volume, uint32_t panning = 128) {
    SampleSpec spec;
    spec.volume = volume;
    spec.panning = panning;
    return spec;
}

// A cell written as in a tracker: note ("C-4", "C#4", "---" none, "===" key-off), instrument
// (decimal, ".." none), volume-column byte (hex, ".." none) and effect (letter or digit and two
// hex digits, "..." none), e.g. "C-4 01 30 A0F". The cells of a row are separated by "|".
Cell parse_cell(const std::string& text);
std::vector<Cell> parse_row(const std::string& text);

class TestSong {
  public:
    explicit TestSong(int channels, bool linear = true);
    TestSong(const TestSong&) = delete;
    TestSong& operator=(const TestSong&) = delete;

    // A pattern of `rows` rows (at least as many as given), the given rows first.
    int pattern(const std::vector<std::string>& rows, int row_count = 0);
    // A pattern whose cells are given raw, row by row, channel by channel; empty cells follow.
    int pattern(int rows, std::vector<Cell> cells);
    // An instrument with one sample that every note maps to; its number counts from 1.
    Instrument& instrument(const SampleSpec& spec = {});
    Sample& sample(int instrument_number) { return *samples_[instrument_number - 1]; }
    // The order list; without a call every pattern plays once in turn.
    void orders(std::vector<int> list, int restart = 0);

    // Starts the replay of the song from its start, as a playback does.
    void start(int speed = 6, int bpm = 125);
    void tick() { replay_tick(replay); }
    void ticks(int count) {
        for (int i = 0; i < count; i++)
            tick();
    }
    // Plays `count` ticks and returns what `probe` reads after each one.
    std::vector<int> per_tick(int count, const std::function<int()>& probe);

    Channel& channel(int c) { return replay.channels[c]; }
    Voice& voice(int c) { return replay.voices[replay.channels[c].voice]; }
    int voice_number(int c) { return replay.channels[c].voice; }

    Song song{};
    Replay& replay;

  private:
    std::vector<Pattern> patterns_;
    std::vector<std::vector<Cell>> cells_;
    std::vector<Instrument> instruments_;
    std::vector<std::unique_ptr<Sample>> samples_;
    std::vector<std::vector<int16_t>> sample_data_;
    std::vector<int> orders_;
    int restart_ = 0;
    int channels_;
};

// The sample rate a voice plays at, recovered exactly from its 32.32 step.
int64_t voice_frequency(const Voice& voice);

// The replay state that the tests share (as the engine's would be), and a reset of its voices
// as a playback start does.
Replay& test_replay();
void reset_voices();
