// The one description of the 32 op bytes of a render program, read by the decoder, the length
// rules, the per-sample dispatch, the runs that lend delay lines, and the text form of programs
// (the parameters' names, kinds and units).
#pragma once

#include "synth/op_parameters.h"

#include <array>
#include <cstdint>
#include <span>

struct ActionFrame;

using ActionStep = void (*)(ActionFrame& frame);

constexpr int OP_COUNT = 32;
constexpr uint8_t OP_INDEX_MASK = 0x3f;
constexpr uint8_t OP_INPUT_FLAG = 0x40; // input = the target's sample before each operation
constexpr uint8_t OP_PITCH_FLAG = 0x80; // phase[0] advances at note bparam[0] after each one

// How an action's output length follows from its parameters and the slots.
enum class LengthRule : uint8_t {
    seconds, // fparam[0] * 44100, truncated
    rows,    // bparam[1] * samples_per_row, truncated
    source,  // length of slot bparam[0]
    longest, // longest of the slots bparam[0..7] (0 = none)
    range,   // iparam[1] - iparam[0] + 1
    target,  // the target's current length
    none,    // no samples: the action deletes its target
};

// What an action takes from the streams after its parameters, in this order.
enum StreamExtra : uint8_t {
    EXTRA_NONE = 0,
    EXTRA_NOTE_CELLS = 1 << 0, // note cells and one tempo int
    EXTRA_TWO_INTS = 1 << 1,   // iparam[0], iparam[1]
    EXTRA_CURVE_C = 1 << 2,    // bparam[3] points
    EXTRA_CURVE_B = 1 << 3,    // bparam[2] points
    EXTRA_CURVE_A = 1 << 4,    // bparam[1] points
};

// The slots an action's steps read samples of (its length rule looks at lengths only). The
// input flag reads the target too.
enum SlotReads : uint8_t {
    READS_NONE = 0,
    // The target's previous content, anywhere. An op that reads it only through the input
    // flag (sample n, just before it computes sample n) goes without this bit.
    READS_TARGET = 1 << 0,
    READS_FIRST_SOURCE = 1 << 1, // slot bparam[0]
    READS_SOURCES = 1 << 2,      // the slots bparam[0..7] (0 = none)
    READS_NOTE_SLOTS = 1 << 3,   // the slots the note cells start
};

struct OpDescription {
    uint8_t op_byte; // its low six bits are the row's index; bits 0x40 and 0x80 are its flags
    int8_t float_count;
    int8_t byte_count;
    uint8_t extra; // StreamExtra bits
    LengthRule length_rule;
    uint8_t reads; // SlotReads bits
    // Whether its steps read or write the delay lines (the chorus, the flanger and the two
    // reverbs); an action of any other op renders without them.
    bool uses_delay_lines;
    // Once the action is decoded and has a target, from its parameters alone, or null; what it
    // changes in the parameters, later actions see.
    ActionStep decode;
    ActionStep prepare;      // once before the loop, after the length is known, or null
    ActionStep operation;    // once per sample, or null: `out` keeps its value
    ActionStep after_sample; // after delay_pos has advanced, or null
    // About how many nanoseconds one sample takes; it only orders the work of a run on several
    // threads (the longest chains of work first).
    uint16_t cost;
};

// The columns of the same row that only the text form of programs reads.
struct OpText {
    // Unique; with its spaces turned into '-', the op's keyword in the text form of programs.
    const char* name;
    // Every float, byte, int and curve the op takes from the streams, in stream order within
    // each place, used or not: what the text form calls it and how it writes it.
    std::span<const OpParameter> parameters;
    const char* summary; // what its action makes, in one sentence
};

// Indexed by op index (op byte & OP_INDEX_MASK); both made from one list of rows.
extern const std::array<OpDescription, OP_COUNT> OP_TABLE;
extern const std::array<OpText, OP_COUNT> OP_TEXT;

// Whether the op byte is its row's own (op byte 0x81 is; 0x01 and 0x41, of the same op index,
// are not).
bool op_has_row(uint8_t op_byte);

// The row of an op byte. An op byte outside the 32 shares its op index's parameter counts and
// length rule (an op index 32..63, which has no row, takes no parameters and keeps its target's
// length) but takes no extra stream data, reads no slot but by its input flag, uses no delay
// line and has no steps of its own; its parameters are its op index's floats and bytes by place,
// `float-N` and `byte-N`, all 0 when left out and without meaning (op_parameter_taken says
// which of them it takes).
OpDescription op_describe(uint8_t op_byte);

// Whether the op's steps read no slot but through the input flag, so that its action may
// render over its target's own samples: sample n is read just before sample n is written.
bool op_renders_in_place(const OpDescription& op);

// The name, parameters and summary of an op byte's row; an op byte outside the rows is "no
// operation", whose parameters are its op index's floats and bytes by place.
OpText op_text(uint8_t op_byte);
