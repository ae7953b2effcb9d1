// An owned render program: its five streams, which instrument of a song each slot fills, and
// the names of its slots; and the interpreter's view of it.
#pragma once

#include "synth/render_program.h"
#include "synth/render_slots.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Instrument `instrument` of a song (counted from 1, as trackers show it) takes slot `slot`.
struct InstrumentSlot {
    int32_t instrument;
    int32_t slot;
    bool operator==(const InstrumentSlot&) const = default;
};

// The most instruments an XM song has.
constexpr int32_t PROGRAM_INSTRUMENTS_MAX = 128;

struct ProgramData {
    // The streams as the interpreter reads them, ops and targets one entry per action. An
    // assembled program ends each of the float, byte and int streams with padding that no
    // action reads: one 0.0f, three 0 bytes, one 0.
    std::vector<float> floats;
    std::vector<int32_t> ints;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> ops;
    std::vector<uint8_t> targets;
    std::vector<InstrumentSlot> instruments; // ascending by instrument, each once
    std::array<std::string, SLOT_COUNT> slot_names; // "" for a slot without a name
    bool operator==(const ProgramData&) const = default;
};

// The interpreter's view of the streams; valid while `data` lives unchanged.
RenderProgram program_view(const ProgramData& data);

// The slot instrument `instrument` (from 1) takes, or -1 when the program gives it none.
int32_t program_instrument_slot(const ProgramData& data, int32_t instrument);
