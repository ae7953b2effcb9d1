// What each value an op takes from the streams means: its name in the text form of render
// programs, its kind, its unit and its neutral value (the op table's parameters column holds one
// list of them per op), and the op's keyword; the text parser, the printer and the reference in
// the docs read them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Where a parameter's value sits in the streams.
enum class ParameterPlace : uint8_t {
    float_param, // fparam[index]
    byte_param,  // bparam[index]
    int_param,   // iparam[index], from the int stream
    curve,       // breakpoint table `index`: 0 = curve_a, 1 = curve_b, 2 = curve_c
};

// How the text writes a parameter's value.
enum class ParameterKind : uint8_t {
    number,       // a 32-bit float
    integer,      // a whole number from `low` to `high`
    note,         // a byte: a note in tracker notation (C-4 = 48) or its number 0..255
    slot,         // a byte: a slot 1..19, by number or name
    slot_or_none, // a byte: a slot, or `none` (0)
    choice,       // a byte: one of the named values, or any number 0..255
    points,       // a curve: x:y points, or `none`
    point_count,  // a byte that holds a curve's point count: never written, the curve says it
};

// One named value of a choice.
struct ParameterChoice {
    uint8_t value;
    const char* word;
};

struct OpParameter {
    const char* name; // lower case words joined by '-'
    ParameterPlace place;
    uint8_t index;
    ParameterKind kind;
    // Whether the parameter may be left out, and the value it then takes.
    bool optional;
    float neutral;
    int32_t low, high; // the range of an integer
    const char* unit;  // for the reference: "s", "Hz", "ms", "0..1" ...
    const char* meaning;
    std::span<const ParameterChoice> choices;
};

// Whether the op byte takes the parameter: every one of its row's, and for an op byte outside
// the rows, the floats and bytes within its op index's counts.
bool op_parameter_taken(uint8_t op_byte, const OpParameter& parameter);

// The op's name in the text form: the op table's name with its spaces turned into '-'; an op
// byte outside the rows is written in hexadecimal, "0x41".
std::string op_keyword(uint8_t op_byte);

// The row's op byte whose keyword is `keyword`; false when no row has it.
bool op_byte_of_keyword(std::string_view keyword, uint8_t& op_byte);
