// The interpreter's view of an owned render program, and its instrument map.
#include "synth/program_data.h"

RenderProgram program_view(const ProgramData& data) {
    // The view holds pointers into the vectors; ops and targets share ops.size() as the action
    // count.
    return {static_cast<int32_t>(data.ops.size()),
            data.floats.data(),
            static_cast<int32_t>(data.floats.size()),
            data.ints.data(),
            static_cast<int32_t>(data.ints.size()),
            data.bytes.data(),
            static_cast<int32_t>(data.bytes.size()),
            data.ops.data(),
            data.targets.data()};
}

int32_t program_instrument_slot(const ProgramData& data, int32_t instrument) {
    // A linear search; each instrument appears once, so the first match is the only one.
    for (const InstrumentSlot& entry : data.instruments)
        if (entry.instrument == instrument) return entry.slot;
    return -1;
}
