// Reading a score text line by line: settings, instruments with their properties, patterns.
#include "tools/score_parser.h"

#include <charconv>
#include <string>
#include <vector>

#include "tools/score_cells.h"

namespace {

constexpr int MAX_TITLE = 20;
constexpr int MAX_NAME = 22;
// Row numbers run 0..MAX_ROWS - 1, so a pattern holds at most MAX_ROWS rows.
constexpr int MAX_ROWS = 256;
constexpr int MAX_FADEOUT = 4095;
constexpr int MAX_SAMPLE_LENGTH = 0xFFFFFF; // the mixer plays samples shorter than 2^24 frames

// Which multi-line block the current line belongs to; this decides whether a line opening with a
// digit is a row and whether an unknown word is an instrument property.
enum class Block { NONE, INSTRUMENT, PATTERN };

// Where each setting was given, so that checks made later can still name the line.
struct SettingLines {
    // Each field is a 1-based line, or 0 while the setting has not appeared.
    int title = 0;
    int channels = 0;
    int speed = 0;
    int bpm = 0;
    int restart = 0;
    int frequencies = 0;
};

// Lines of the properties of the instrument being read, for the checks at its end.
struct InstrumentLines {
    // Reset by instrument_start for each instrument, so the once-only checks apply per instrument;
    // `declared` is the instrument's own header line.
    int declared = 0;
    int length = 0, slot = 0, volume = 0, panning = 0, relative = 0, finetune = 0, loop = 0;
    int volume_envelope = 0, panning_envelope = 0, vibrato = 0, fadeout = 0;
};

// Holds the caller's score and error by reference, so everything parsed lands in them directly.
// score_parse increments `line` before handing over each line.
struct Parser {
    Score& score;
    ScoreError& error;
    int line = 0;
    Block block = Block::NONE;
    SettingLines settings;
    InstrumentLines instrument;
    std::vector<int> order_lines; // the line of each order entry
    int pattern_line = 0;

    // Records the current line with the message and returns false, so that checks can be chained
    // with && and stop at the first failure.
    bool fail(const std::string& message) {
        error.line = line;
        error.message = message;
        return false;
    }
    // Moves `line` back to an earlier line, such as the one where a loop was written, so that the
    // error names where the value came from. Parsing stops after a failure, so the moved line is
    // never reused.
    bool fail_at(int at, const std::string& message) {
        line = at;
        return fail(message);
    }
};

// The line without its comment: from a '#' that starts a word (outside quotes) to the end.
std::string_view without_comment(std::string_view text) {
    // A quote toggles the quoted state, so a '#' inside a name survives. A '#' glued to a word, as
    // in "C#4", is not at a word start and is kept. For example, `title "A #1" # x` is cut at the
    // last '#'.
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') quoted = !quoted;
        bool word_start = i == 0 || text[i - 1] == ' ' || text[i - 1] == '\t';
        if (!quoted && text[i] == '#' && word_start) return text.substr(0, i);
    }
    return text;
}

// Words separated by blanks; a quoted string is one word, kept with its quotes.
bool split_words(Parser& p, std::string_view text, std::vector<std::string_view>& words) {
    words.clear();
    size_t i = 0;
    while (i < text.size()) {
        // Carriage returns count as blanks, so CRLF line endings leave no stray word.
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r'))
            ++i;
        if (i == text.size()) break;
        size_t start = i;
        // A quoted word runs from one quote to the next, blanks included; a quote in the middle of
        // a plain word has no special meaning.
        if (text[i] == '"') {
            size_t end = text.find('"', i + 1);
            if (end == std::string_view::npos) return p.fail("a quoted name is not closed");
            i = end + 1;
        } else {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r')
                ++i;
        }
        words.push_back(text.substr(start, i - start));
    }
    return true;
}

std::string str(std::string_view text) {
    return std::string(text);
}

// from_chars rejects a leading '+', so it is skipped here first. The whole word must be consumed,
// so "12x" fails, and a value out of int's range also fails with the "must be a number" message.
bool integer(Parser& p, std::string_view word, const char* what, int low, int high, int& value) {
    const char* first = word.data();
    const char* last = first + word.size();
    if (!word.empty() && word[0] == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, value);
    if (word.empty() || ec != std::errc() || end != last)
        return p.fail(str(what) + " must be a number, not '" + str(word) + "'");
    if (value < low || value > high)
        return p.fail(str(what) + " must be " + std::to_string(low) + ".." + std::to_string(high) +
                      ", not " + std::to_string(value));
    return true;
}

// `count` excludes the keyword in words[0], so the line must hold exactly count + 1 words.
bool argument_count(Parser& p, const std::vector<std::string_view>& words, size_t count) {
    if (words.size() == count + 1) return true;
    return p.fail(quoted(words[0]) + " takes " + std::to_string(count) + " value" +
                  (count == 1 ? "" : "s") + ", not " + std::to_string(words.size() - 1));
}

// split_words keeps the quotes, so both must be present; the lone word `"` fails the size check.
// The length limit counts the characters between the quotes.
bool name(Parser& p, std::string_view word, size_t longest, std::string& value) {
    if (word.size() < 2 || word.front() != '"' || word.back() != '"')
        return p.fail("expected a quoted name, not '" + str(word) + "'");
    value = str(word.substr(1, word.size() - 2));
    if (value.size() > longest)
        return p.fail("the name \"" + value + "\" is longer than " + std::to_string(longest) +
                      " characters");
    return true;
}

// A setting that may be given once; `seen` is the line where it was given, 0 if not yet.
bool first_time(Parser& p, int& seen, std::string_view keyword) {
    if (seen != 0)
        return p.fail(quoted(keyword) + " is given twice (first on line " +
                      std::to_string(seen) + ")");
    // Storing the line lets a second occurrence cite where the first was.
    seen = p.line;
    return true;
}

bool single_integer(Parser& p, const std::vector<std::string_view>& words, int& seen, int low,
                    int high, int& value) {
    // Duplicates are caught before the value count and the range are checked.
    return first_time(p, seen, words[0]) && argument_count(p, words, 1) &&
           integer(p, words[1], str(words[0]).c_str(), low, high, value);
}

// ---- Envelopes ---------------------------------------------------------------------------

bool envelope_point(Parser& p, std::string_view word, EnvelopePoint& point) {
    // Written tick:value; for example, "10:32" is tick 10, value 32. Ticks run 0..65535 and values
    // 0..64.
    size_t colon = word.find(':');
    if (colon == std::string_view::npos)
        return p.fail("an envelope point is written tick:value, not '" + str(word) + "'");
    int tick = 0;
    int value = 0;
    if (!integer(p, word.substr(0, colon), "an envelope tick", 0, 65535, tick) ||
        !integer(p, word.substr(colon + 1), "an envelope value", 0, 64, value))
        return false;
    point = EnvelopePoint{static_cast<uint16_t>(tick), static_cast<uint16_t>(value)};
    return true;
}

bool envelope(Parser& p, const std::vector<std::string_view>& words, ScoreEnvelope& env) {
    size_t i = 1;
    // Points are read until a "sustain" or "loop" word appears; words[0] is the property's own
    // keyword.
    for (; i < words.size() && words[i] != "sustain" && words[i] != "loop"; ++i) {
        EnvelopePoint point{};
        if (!envelope_point(p, words[i], point)) return false;
        // Ticks must strictly rise, so two points on the same tick are rejected.
        if (!env.points.empty() && point.tick <= env.points.back().tick)
            return p.fail("envelope ticks must rise from point to point (" +
                          std::to_string(point.tick) + " follows " +
                          std::to_string(env.points.back().tick) + ")");
        env.points.push_back(point);
    }
    int count = static_cast<int>(env.points.size());
    // The point count is checked before the options, because they bound their indices by count -
    // 1.
    if (count < 2 || count > ENVELOPE_POINTS)
        return p.fail("an envelope has 2.." + std::to_string(ENVELOPE_POINTS) + " points, not " +
                      std::to_string(count));
    while (i < words.size()) {
        // Each option needs all its numbers on the line; otherwise it falls through to the error.
        // An option given twice keeps the later value.
        if (words[i] == "sustain" && i + 1 < words.size()) {
            if (!integer(p, words[i + 1], "the sustain point", 0, count - 1, env.sustain))
                return false;
            i += 2;
        } else if (words[i] == "loop" && i + 2 < words.size()) {
            // The loop end's lower bound is the loop start, so with 4 points "loop 1 3" passes and
            // "loop 2 1" fails.
            if (!integer(p, words[i + 1], "the loop start point", 0, count - 1, env.loop_start) ||
                !integer(p, words[i + 2], "the loop end point", env.loop_start, count - 1,
                         env.loop_end))
                return false;
            i += 3;
        } else {
            return p.fail("after the points come 'sustain K' and 'loop A B', not '" +
                          str(words[i]) + "'");
        }
    }
    return true;
}

// ---- Instruments -------------------------------------------------------------------------

bool loop(Parser& p, const std::vector<std::string_view>& words, ScoreInstrument& instrument) {
    // The line is kept on the instrument for loop checks made after parsing.
    instrument.loop_line = p.line;
    if (words.size() == 2 && words[1] == "none") {
        instrument.loop_type = LOOP_NONE;
        return true;
    }
    if (words.size() != 4 || (words[1] != "forward" && words[1] != "pingpong"))
        return p.fail("write 'loop none', 'loop forward START LENGTH' or "
                      "'loop pingpong START LENGTH' (LENGTH 'rest': to the sample's end)");
    int start = 0;
    int length = 0;
    if (!integer(p, words[2], "the loop start", 0, MAX_SAMPLE_LENGTH, start)) return false;
    // With "rest", loop_length stays 0 here. For a sample given by length, instrument_end fills it
    // in as length minus start.
    instrument.loop_to_end = words[3] == "rest";
    // A loop length below 1 is refused, so an explicit loop is never empty.
    if (!instrument.loop_to_end &&
        !integer(p, words[3], "the loop length", 1, MAX_SAMPLE_LENGTH, length))
        return false;
    instrument.loop_type = words[1] == "forward" ? LOOP_FORWARD : LOOP_PINGPONG;
    instrument.loop_start = static_cast<uint32_t>(start);
    instrument.loop_length = static_cast<uint32_t>(length);
    return true;
}

// 'slot S [first N/D] [less K]': the sample is render slot S, or its first N/D, less K samples.
bool sound_slot(Parser& p, const std::vector<std::string_view>& words, ScoreSlot& sound) {
    if (words.size() < 2) return p.fail("write 'slot S', 'slot S first N/D' or 'slot S less K'");
    // Slot 0 is reserved for "no slot", so written slots start at 1.
    if (!integer(p, words[1], "a render slot", 1, 19, sound.slot)) return false;
    sound.line = p.line;
    size_t i = 2;
    // "first" must precede "less"; written the other way round, the words are left over and
    // rejected below.
    if (i + 1 < words.size() && words[i] == "first") {
        std::string_view part = words[i + 1];
        size_t slash = part.find('/');
        int numerator = 0;
        int denominator = 0;
        if (slash == std::string_view::npos)
            return p.fail("the part of a slot is written N/D, not '" + str(part) + "'");
        // The denominator must be at least the numerator, so the part is at most the whole slot:
        // "first 1/2" passes and "first 3/2" fails.
        if (!integer(p, part.substr(0, slash), "the part's numerator", 1, 256, numerator) ||
            !integer(p, part.substr(slash + 1), "the part's denominator", numerator, 256,
                     denominator))
            return false;
        sound.numerator = static_cast<uint32_t>(numerator);
        sound.denominator = static_cast<uint32_t>(denominator);
        i += 2;
    }
    if (i + 1 < words.size() && words[i] == "less") {
        int less = 0;
        if (!integer(p, words[i + 1], "the samples left off", 0, MAX_SAMPLE_LENGTH, less))
            return false;
        sound.less = static_cast<uint32_t>(less);
        i += 2;
    }
    // Any word not consumed by the optional parts is an error.
    if (i != words.size())
        return p.fail("after 'slot S' come 'first N/D' and 'less K', not '" + str(words[i]) +
                      "'");
    return true;
}

bool vibrato(Parser& p, const std::vector<std::string_view>& words, ScoreInstrument& instrument) {
    // The type's index in TYPES is what gets stored: sine 0, square 1, rampdown 2, rampup 3.
    static constexpr std::string_view TYPES[4] = {"sine", "square", "rampdown", "rampup"};
    if (!argument_count(p, words, 4)) return false;
    int type = 0;
    while (type < 4 && TYPES[type] != words[1])
        ++type;
    if (type == 4)
        return p.fail("the vibrato type is sine, square, rampdown or rampup, not '" +
                      str(words[1]) + "'");
    int sweep = 0, depth = 0, rate = 0;
    if (!integer(p, words[2], "the vibrato sweep", 0, 255, sweep) ||
        !integer(p, words[3], "the vibrato depth", 0, 15, depth) ||
        !integer(p, words[4], "the vibrato rate", 0, 63, rate))
        return false;
    instrument.vibrato_type = static_cast<uint8_t>(type);
    instrument.vibrato_sweep = static_cast<uint8_t>(sweep);
    instrument.vibrato_depth = static_cast<uint8_t>(depth);
    instrument.vibrato_rate = static_cast<uint8_t>(rate);
    return true;
}

bool instrument_property(Parser& p, const std::vector<std::string_view>& words) {
    // Called only while an instrument block is open, so back() is the instrument opened by
    // instrument_start.
    ScoreInstrument& instrument = p.score.instruments.back();
    InstrumentLines& lines = p.instrument;
    std::string_view key = words[0];
    int value = 0;
    if (key == "length" || key == "slot") {
        int& seen = key == "slot" ? lines.slot : lines.length;
        int other = key == "slot" ? lines.length : lines.slot;
        if (other != 0)
            return p.fail("an instrument's sample is 'length N' or 'slot S', not both (the other "
                          "is on line " + std::to_string(other) + ")");
        // A slot takes optional extra words, so it uses first_time with sound_slot instead of
        // single_integer.
        if (key == "slot")
            return first_time(p, seen, key) && sound_slot(p, words, instrument.sound);
        if (!single_integer(p, words, lines.length, 0, MAX_SAMPLE_LENGTH, value)) return false;
        instrument.length = static_cast<uint32_t>(value);
    } else if (key == "volume") {
        if (!single_integer(p, words, lines.volume, 0, 64, value)) return false;
        instrument.volume = static_cast<uint8_t>(value);
    } else if (key == "panning") {
        if (!single_integer(p, words, lines.panning, 0, 255, value)) return false;
        instrument.panning = static_cast<uint8_t>(value);
    } else if (key == "relative") {
        if (!single_integer(p, words, lines.relative, -96, 95, value)) return false;
        instrument.relative_note = static_cast<int8_t>(value);
    } else if (key == "finetune") {
        if (!single_integer(p, words, lines.finetune, -128, 127, value)) return false;
        instrument.finetune = static_cast<int8_t>(value);
    } else if (key == "fadeout") {
        if (!single_integer(p, words, lines.fadeout, 0, MAX_FADEOUT, value)) return false;
        instrument.fadeout = static_cast<uint16_t>(value);
    } else if (key == "loop") {
        return first_time(p, lines.loop, key) && loop(p, words, instrument);
    } else if (key == "vibrato") {
        return first_time(p, lines.vibrato, key) && vibrato(p, words, instrument);
    } else if (key == "volume_envelope") {
        return first_time(p, lines.volume_envelope, key) &&
               envelope(p, words, instrument.volume_envelope);
    } else if (key == "panning_envelope") {
        return first_time(p, lines.panning_envelope, key) &&
               envelope(p, words, instrument.panning_envelope);
    } else {
        return p.fail("unknown instrument property '" + str(key) + "'");
    }
    return true;
}

// Checks that need the whole instrument: the loop must lie inside the sample. A sample taken
// from a render slot is checked once the slot's length is known (score_take_slots).
bool instrument_end(Parser& p) {
    // block_end calls this for every kind of block; only an open instrument is checked.
    if (p.block != Block::INSTRUMENT) return true;
    ScoreInstrument& instrument = p.score.instruments.back();
    // A slot's sample length is unknown until the slots are taken, so its loop waits.
    if (instrument.sound.slot != 0) return true;
    // A "rest" loop runs from its start to the sample's end. For example, length 1000 with start
    // 200 gives loop_length 800. A start at or past the length is refused, so the result is at
    // least 1.
    if (instrument.loop_type != LOOP_NONE && instrument.loop_to_end) {
        if (instrument.loop_start >= instrument.length)
            return p.fail_at(p.instrument.loop, "the loop starts at " +
                                                    std::to_string(instrument.loop_start) +
                                                    ", not inside the sample's " +
                                                    std::to_string(instrument.length) + " values");
        instrument.loop_length = instrument.length - instrument.loop_start;
    }
    // The end is computed in 64 bits. For example, length 1000, start 900 and length 200 end at
    // 1100 and fail. "loop none" skips this check.
    if (instrument.loop_type != LOOP_NONE &&
        uint64_t{instrument.loop_start} + instrument.loop_length > instrument.length)
        return p.fail_at(
            p.instrument.loop,
            "the loop ends at " +
                std::to_string(uint64_t{instrument.loop_start} + instrument.loop_length) +
                ", past the sample's length " + std::to_string(instrument.length));
    return true;
}

// A pattern with no rows is reported at its header line.
bool pattern_end(Parser& p) {
    if (p.block == Block::PATTERN && p.score.patterns.back().rows == 0)
        return p.fail_at(p.pattern_line,
                         "pattern " + std::to_string(p.score.patterns.size() - 1) + " has no rows");
    return true;
}

// Runs whenever a setting keyword appears and once at the end of the text, so the last block is
// checked too; the block is closed either way.
bool block_end(Parser& p) {
    bool ok = instrument_end(p) && pattern_end(p);
    p.block = Block::NONE;
    return ok;
}

bool instrument_start(Parser& p, const std::vector<std::string_view>& words) {
    if (!argument_count(p, words, 2)) return false;
    // Instruments are numbered consecutively from 1, so the next one is the current count plus
    // one.
    int expected = static_cast<int>(p.score.instruments.size()) + 1;
    int number = 0;
    if (!integer(p, words[1], "an instrument number", 1, MAX_INSTRUMENTS, number)) return false;
    if (number != expected)
        return p.fail("instrument " + std::to_string(number) + " where instrument " +
                      std::to_string(expected) +
                      " comes next (instruments are numbered 1, 2, "
                      "3 ... in order)");
    // Pattern rows check their instrument numbers against the instruments defined so far, so every
    // instrument must be declared before the first pattern.
    if (!p.score.patterns.empty()) return p.fail("instruments come before the patterns");
    ScoreInstrument instrument;
    if (!name(p, words[2], MAX_NAME, instrument.name)) return false;
    p.score.instruments.push_back(instrument);
    // A fresh InstrumentLines lets each property be given once per instrument.
    p.instrument = InstrumentLines{};
    p.instrument.declared = p.line;
    p.block = Block::INSTRUMENT;
    return true;
}

// ---- Patterns ----------------------------------------------------------------------------

bool pattern_start(Parser& p, const std::vector<std::string_view>& words) {
    if (!argument_count(p, words, 1)) return false;
    // Patterns are numbered consecutively from 0, so the next one equals the current count.
    int expected = static_cast<int>(p.score.patterns.size());
    int number = 0;
    if (!integer(p, words[1], "a pattern number", 0, 255, number)) return false;
    if (number != expected)
        return p.fail("pattern " + std::to_string(number) + " where pattern " +
                      std::to_string(expected) +
                      " comes next (patterns are numbered 0, 1, 2 "
                      "... in order)");
    // Rows are sized by channel_count, so the channel count must already be known.
    if (p.score.channel_count == 0) return p.fail("'channels' must come before the first pattern");
    p.score.patterns.push_back(ScorePattern{});
    p.pattern_line = p.line;
    p.block = Block::PATTERN;
    return true;
}

bool pattern_row(Parser& p, std::string_view text) {
    ScorePattern& pattern = p.score.patterns.back();
    std::vector<std::string_view> parts;
    size_t start = 0;
    // The row is split at every '|'; parts[0] is the row label and each later part is one cell.
    // For example, "3 | C-4 01 40 ... |" gives "3 ", one cell and an empty last part.
    for (size_t bar = text.find('|'); bar != std::string_view::npos; bar = text.find('|', start)) {
        parts.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    parts.push_back(text.substr(start));
    // A bar that closes the row leaves an empty last part, which is no cell.
    if (parts.size() > 1 && parts.back().find_first_not_of(" \t\r") == std::string_view::npos)
        parts.pop_back();

    std::vector<std::string_view> label;
    if (!split_words(p, parts[0], label)) return false;
    int row = 0;
    if (label.size() != 1) return p.fail("a row starts with its number and a '|'");
    if (!integer(p, label[0], "a row number", 0, MAX_ROWS - 1, row)) return false;
    // Rows must be numbered consecutively from 0 within each pattern.
    if (row != pattern.rows)
        return p.fail("row " + std::to_string(row) + " where row " + std::to_string(pattern.rows) +
                      " comes next");

    int channels = p.score.channel_count;
    int cells = static_cast<int>(parts.size()) - 1;
    // Fewer cells than channels is allowed; the missing channels stay empty cells.
    if (cells > channels)
        return p.fail("row " + std::to_string(row) + " has " + std::to_string(cells) +
                      " cells but the song has " + std::to_string(channels) + " channels");
    // A full row of channel_count value-initialised cells is appended, keeping cells at rows *
    // channel_count. The pointer below is taken after the resize, so it is not invalidated.
    pattern.cells.resize(pattern.cells.size() + channels);
    Cell* cell = &pattern.cells[pattern.cells.size() - channels];
    for (int c = 0; c < cells; ++c) {
        std::string message;
        if (!score_cell(parts[c + 1], cell[c], message))
            return p.fail("channel " + std::to_string(c + 1) + ": " + message);
        // Instrument 0 means none and passes; any number above the instruments declared so far
        // fails.
        if (cell[c].instrument > p.score.instruments.size())
            return p.fail("channel " + std::to_string(c + 1) + ": instrument " +
                          std::to_string(cell[c].instrument) + " is not defined");
    }
    ++pattern.rows;
    return true;
}

// ---- Settings ----------------------------------------------------------------------------

bool order(Parser& p, const std::vector<std::string_view>& words) {
    // 'order' may appear several times, each appending to the list; for example, "order 0 1" and
    // then "order 2" give 0, 1, 2.
    if (words.size() < 2) return p.fail("'order' needs at least one pattern number");
    for (size_t i = 1; i < words.size(); ++i) {
        int number = 0;
        if (!integer(p, words[i], "a pattern number", 0, 255, number)) return false;
        // Checked before each push, so the list never exceeds ORDER_TABLE_SIZE entries.
        if (p.score.orders.size() == ORDER_TABLE_SIZE)
            return p.fail("the order list holds at most " + std::to_string(ORDER_TABLE_SIZE) +
                          " entries");
        p.score.orders.push_back(static_cast<uint8_t>(number));
        p.order_lines.push_back(p.line);
    }
    return true;
}

// One of the setting keywords that `line` recognises; 'pattern' is the last.
bool setting(Parser& p, const std::vector<std::string_view>& words) {
    // line calls this only for words in its SETTINGS list, so any key not matched here is
    // 'pattern'.
    std::string_view key = words[0];
    Score& s = p.score;
    if (key == "title")
        return first_time(p, p.settings.title, key) && argument_count(p, words, 1) &&
               name(p, words[1], MAX_TITLE, s.title);
    if (key == "channels")
        return single_integer(p, words, p.settings.channels, 1, MAX_CHANNELS, s.channel_count);
    if (key == "speed") return single_integer(p, words, p.settings.speed, 1, 31, s.speed);
    if (key == "bpm") return single_integer(p, words, p.settings.bpm, 32, 255, s.bpm);
    if (key == "restart")
        return single_integer(p, words, p.settings.restart, 0, 255, s.restart_position);
    if (key == "frequencies") {
        if (!first_time(p, p.settings.frequencies, key) || !argument_count(p, words, 1))
            return false;
        if (words[1] != "linear" && words[1] != "amiga")
            return p.fail("frequencies are linear or amiga, not '" + str(words[1]) + "'");
        s.linear_frequencies = words[1] == "linear";
        return true;
    }
    if (key == "order") return order(p, words);
    if (key == "instrument") return instrument_start(p, words);
    return pattern_start(p, words);
}

bool line(Parser& p, std::string_view raw) {
    std::string_view text = without_comment(raw);
    std::vector<std::string_view> words;
    if (!split_words(p, text, words)) return false;
    if (words.empty()) return true;

    // words[0] is never empty: split_words pushes only non-empty words, and a quoted word has at
    // least two characters.
    bool starts_with_digit = words[0][0] >= '0' && words[0][0] <= '9';
    // A row is handed the comment-stripped text rather than the words, because rows are split at
    // '|' instead of blanks.
    if (p.block == Block::PATTERN && starts_with_digit) return pattern_row(p, text);

    static constexpr std::string_view SETTINGS[] = {"title", "channels",   "speed",
                                                    "bpm",   "restart",    "frequencies",
                                                    "order", "instrument", "pattern"};
    for (std::string_view key : SETTINGS) {
        if (words[0] == key) {
            // Any setting keyword closes the open block first; for example, "pattern 1" checks
            // that pattern 0 got rows.
            return block_end(p) && setting(p, words);
        }
    }
    // Inside an instrument block, every other keyword is read as a property.
    if (p.block == Block::INSTRUMENT) return instrument_property(p, words);
    if (starts_with_digit) return p.fail("a row outside a pattern");
    return p.fail("unknown keyword '" + str(words[0]) + "'");
}

// Checks that need the whole score.
bool whole_score(Parser& p) {
    const Score& s = p.score;
    // Settings without a default; the line where each was given, 0 if it was not.
    struct Required {
        int line;
        const char* keyword;
    };
    // 'order' counts as given if any entry exists; its first line stands for it.
    int order_line = p.order_lines.empty() ? 0 : p.order_lines.front();
    for (Required r :
         {Required{p.settings.channels, "channels"}, Required{p.settings.speed, "speed"},
          Required{p.settings.bpm, "bpm"}, Required{order_line, "order"}})
        if (r.line == 0) return p.fail(std::string("the score has no '") + r.keyword + "'");
    if (s.patterns.empty()) return p.fail("the score has no pattern");
    // Order entries may be written before their patterns are defined, so they are checked only
    // once the whole text has been read.
    for (size_t i = 0; i < s.orders.size(); ++i)
        if (s.orders[i] >= s.patterns.size())
            return p.fail_at(p.order_lines[i], "the order list names pattern " +
                                                   std::to_string(s.orders[i]) +
                                                   ", which is not defined");
    // The restart position must index an existing order entry; the earlier check guarantees at
    // least one entry exists.
    if (s.restart_position >= static_cast<int>(s.orders.size()))
        return p.fail_at(p.settings.restart, "the restart position " +
                                                 std::to_string(s.restart_position) +
                                                 " lies beyond the order list's " +
                                                 std::to_string(s.orders.size()) + " entries");
    return true;
}

} // namespace

bool score_parse(std::string_view text, Score& score, ScoreError& error) {
    // Both outputs are reset first; after a failure, `score` holds what was read up to the failing
    // line.
    score = Score{};
    error = ScoreError{};
    Parser p{.score = score, .error = error, .settings = {}, .instrument = {}, .order_lines = {}};
    size_t start = 0;
    // The `<=` also visits the text after the last newline, so a final line without '\n' is read.
    // A trailing newline yields one extra, blank line, which is ignored. Empty text yields one
    // blank line, and then fails for lack of 'channels'.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        ++p.line;
        if (!line(p, text.substr(start, end - start))) return false;
        start = end + 1;
    }
    // The last block has no keyword after it, so it is closed here before the whole-score checks.
    return block_end(p) && whole_score(p);
}
