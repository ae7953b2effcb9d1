// Small songs built in test code and played tick by tick on the real engine.
#include "tests/replay/replay_fixture.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include <memory>

namespace {

// The first two characters are looked up in the table of two-character names. The index must be
// even, so a match straddling two names, such as "-C" at 1, is rejected. "C-4" gives 4 * 12 + 0 +
// 1 = 49, and "A#3" gives 3 * 12 + 10 + 1 = 47.
int parse_note(const std::string& text) {
    if (text == "---") return 0;
    if (text == "===") return NOTE_KEY_OFF;
    static const std::string names = "C-C#D-D#E-F-F#G-G#A-A#B-";
    size_t at = names.find(text.substr(0, 2));
    if (text.size() != 3 || at == std::string::npos || at % 2 != 0)
        throw std::invalid_argument("bad note " + text);
    return (text[2] - '0') * 12 + static_cast<int>(at / 2) + 1;
}

// std::stoi throws std::invalid_argument when the text does not start with a hex digit.
int parse_hex(const std::string& text) {
    return std::stoi(text, nullptr, 16);
}

// Digits give 0..9 and capital letters continue from 10, so 'E' gives 14 and 'X' gives 33.
int parse_effect_number(char letter) {
    if (letter >= '0' && letter <= '9') return letter - '0';
    return letter - 'A' + 10;
}

} // namespace

// All four whitespace-separated fields must be present: an empty note fails parse_note's length
// check, and an empty instrument or volume reaches stoi. "C-4 01 30 A0F" gives note 49, instrument
// 1, volume 0x30, effect 10 and param 0x0F.
Cell parse_cell(const std::string& text) {
    std::istringstream in(text);
    std::string note, instrument, volume, effect;
    in >> note >> instrument >> volume >> effect;
    Cell cell{};
    cell.note = static_cast<uint8_t>(parse_note(note));
    if (instrument != "..") cell.instrument = static_cast<uint8_t>(std::stoi(instrument));
    if (volume != "..") cell.volume = static_cast<uint8_t>(parse_hex(volume));
    if (effect != "...") {
        cell.effect = static_cast<uint8_t>(parse_effect_number(effect[0]));
        cell.param = static_cast<uint8_t>(parse_hex(effect.substr(1)));
    }
    return cell;
}

std::vector<Cell> parse_row(const std::string& text) {
    std::vector<Cell> cells;
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, '|'))
        cells.push_back(parse_cell(part));
    return cells;
}

// Every TestSong drives the one Replay returned by test_replay(), so all songs share its state.
TestSong::TestSong(int channels, bool linear) : replay(test_replay()), channels_(channels) {
    song.flags = linear ? SONG_LINEAR_FREQUENCIES : 0;
}

// The pattern gets the larger of row_count and the number of rows given, so one row with row_count
// 64 gives 64 rows. Cells beyond the channel count are dropped.
int TestSong::pattern(const std::vector<std::string>& rows, int row_count) {
    int count = std::max(row_count, static_cast<int>(rows.size()));
    std::vector<Cell> cells(static_cast<size_t>(count) * channels_);
    for (size_t r = 0; r < rows.size(); r++) {
        std::vector<Cell> row = parse_row(rows[r]);
        for (size_t c = 0; c < row.size() && c < static_cast<size_t>(channels_); c++)
            cells[r * channels_ + c] = row[c];
    }
    return pattern(count, std::move(cells));
}

int TestSong::pattern(int rows, std::vector<Cell> cells) {
    cells.resize(static_cast<size_t>(rows) * channels_); // the loader gives every row its cells
    // The cells pointer stays null until start() points it into cells_, after every pattern has
    // been added.
    patterns_.push_back({rows, nullptr});
    cells_.push_back(std::move(cells));
    return static_cast<int>(patterns_.size()) - 1;
}

// A loop counts only when it has both a length and a type; otherwise loop_length is the whole
// length and the type is LOOP_NONE. The returned reference points into instruments_, and a later
// call that makes the vector reallocate leaves it dangling.
Instrument& TestSong::instrument(const SampleSpec& spec) {
    auto sample = std::make_unique<Sample>();
    sample->length = spec.length;
    bool looped = spec.loop_length != 0 && spec.loop_type != LOOP_NONE;
    sample->loop_start = looped ? spec.loop_start : 0;
    sample->loop_length = looped ? spec.loop_length : spec.length;
    sample->loop_type = looped ? spec.loop_type : LOOP_NONE;
    sample->volume = spec.volume;
    sample->finetune = spec.finetune;
    sample->panning = spec.panning;
    sample->relative_note = spec.relative_note;
    sample->bits = 16;
    if (spec.length > 0) {
        // The data holds length + 8 zero values. Moving the inner vector when sample_data_ grows
        // keeps its buffer, so the data pointer stays valid.
        sample_data_.emplace_back(spec.length + 8, int16_t{0});
        sample->data = sample_data_.back().data();
    }
    Instrument instrument{};
    instrument.sample_count = 1;
    instrument.samples[0] = sample.get();
    for (int s = 1; s < MAX_INSTRUMENT_SAMPLES; s++)
        instrument.samples[s] = &empty_sample;
    samples_.push_back(std::move(sample));
    instruments_.push_back(instrument);
    return instruments_.back();
}

void TestSong::orders(std::vector<int> list, int restart) {
    orders_ = std::move(list);
    restart_ = restart;
}

void TestSong::start(int speed, int bpm) {
    for (size_t p = 0; p < patterns_.size(); p++)
        patterns_[p].cells = cells_[p].data();
    // Without an orders() call, the order list plays each pattern once in turn: 0, 1, 2 and so on.
    if (orders_.empty())
        for (size_t p = 0; p < patterns_.size(); p++)
            orders_.push_back(static_cast<int>(p));
    song.patterns = patterns_.data();
    song.pattern_count = static_cast<int>(patterns_.size());
    song.instruments = instruments_.data();
    song.instrument_count = static_cast<int16_t>(instruments_.size());
    song.channel_count = static_cast<int16_t>(channels_);
    song.song_length = static_cast<int16_t>(orders_.size());
    song.restart_position = static_cast<int16_t>(restart_);
    for (size_t o = 0; o < orders_.size() && o < ORDER_TABLE_SIZE; o++)
        song.order_table[o] = static_cast<uint8_t>(orders_[o]);
    song.default_speed = static_cast<uint16_t>(speed);
    song.default_bpm = static_cast<uint16_t>(bpm);
    song.default_global_volume = 64;
    // replay_start runs last, once every song field above is filled in.
    replay_start(replay, song);
}

std::vector<int> TestSong::per_tick(int count, const std::function<int()>& probe) {
    std::vector<int> seen;
    for (int i = 0; i < count; i++) {
        tick();
        seen.push_back(probe());
    }
    return seen;
}

int64_t voice_frequency(const Voice& voice) {
    int64_t rate = MIX_RATE;
    // step_frac = floor(r * 2^32 / rate) for the remainder r, so r = ceil(step_frac * rate / 2^32).
    int64_t remainder =
        static_cast<int64_t>(((uint64_t{voice.step_frac} * rate) + 0xFFFFFFFFull) >> 32);
    return int64_t{voice.step} * rate + remainder;
}

Replay& test_replay() {
    // The Replay is created on the first call and then shared by every caller for the rest of the
    // run.
    static std::unique_ptr<Replay> replay = std::make_unique<Replay>();
    return *replay;
}

void reset_voices() {
    Replay& replay = test_replay();
    for (int v = 0; v < VOICE_COUNT; v++) {
        replay.voices[v] = Voice{};
        replay.voices[v].index = v;
        replay.voices[v].step = 1;
    }
}
