// Sample lengths from rendered slots: the part of the slot the score names, and the loop in it.
#include "tools/score_slots.h"

#include <string>

namespace {

// take_slot refuses any length above this, so the later cast of the length to uint32_t never drops
// bits.
constexpr uint64_t MAX_SAMPLE_LENGTH = 0xFFFFFF; // the mixer plays samples shorter than 2^24

// Sets both fields of `error` and returns false, so each check below can report and stop in one
// return statement.
bool fail(ScoreError& error, int line, const std::string& message) {
    error.line = line;
    error.message = message;
    return false;
}

// The length is the slot's length times numerator over denominator, less `less`. For example, a
// slot of 1000 values taken as first 1/2, less 10, gives part 500 and length 490. After the length
// is set, a 'rest' loop gets its length and the loop is checked against the sample.
bool take_slot(ScoreInstrument& instrument, std::span<const int32_t> slot_lengths,
               ScoreError& error) {
    const ScoreSlot& sound = instrument.sound;
    std::string slot = "slot " + std::to_string(sound.slot);
    // An index at or past the span's end gives 0, which the next check reports as an empty slot.
    int64_t slot_length =
        sound.slot < static_cast<int>(slot_lengths.size()) ? slot_lengths[sound.slot] : 0;
    if (slot_length <= 0) return fail(error, sound.line, slot + " is empty after the render");
    // This is done in 64 bits with the multiplication first, so the fraction truncates only once:
    // 1001 * 1 / 2 gives 500.
    uint64_t part = static_cast<uint64_t>(slot_length) * sound.numerator / sound.denominator;
    // This keeps at least one value, since length 0 would mean no sample at all in the writer, and
    // it keeps the unsigned subtraction below from wrapping.
    if (sound.less >= part)
        return fail(error, sound.line,
                    slot + " gives " + std::to_string(part) + " samples, not more than the " +
                        std::to_string(sound.less) + " left off");
    uint64_t length = part - sound.less;
    if (length > MAX_SAMPLE_LENGTH)
        return fail(error, sound.line,
                    slot + " gives " + std::to_string(length) +
                        " samples, more than a sample may hold (" +
                        std::to_string(MAX_SAMPLE_LENGTH) + ")");
    instrument.length = static_cast<uint32_t>(length);
    if (instrument.loop_type == LOOP_NONE) return true;
    // A 'rest' loop's length is known only now, as the span from its start to the end: start 100
    // in 490 values gives length 390.
    if (instrument.loop_to_end) {
        if (instrument.loop_start >= length)
            return fail(error, instrument.loop_line,
                        "the loop starts at " + std::to_string(instrument.loop_start) +
                            ", not inside the sample's " + std::to_string(length) + " values");
        instrument.loop_length = static_cast<uint32_t>(length - instrument.loop_start);
    }
    // The sum is taken in 64 bits so that start plus length cannot wrap before the comparison.
    uint64_t loop_end = uint64_t{instrument.loop_start} + instrument.loop_length;
    if (loop_end > length)
        return fail(error, instrument.loop_line,
                    "the loop ends at " + std::to_string(loop_end) + ", past the sample's length " +
                        std::to_string(length) + " (from " + slot + ")");
    return true;
}

} // namespace

bool score_take_slots(Score& score, std::span<const int32_t> slot_lengths, ScoreError& error) {
    // Instruments with slot 0 are left as they are. The loop stops at the first failure with
    // `error` set for it, and instruments before it keep their new lengths.
    for (ScoreInstrument& instrument : score.instruments)
        if (instrument.sound.slot != 0 && !take_slot(instrument, slot_lengths, error)) return false;
    return true;
}
