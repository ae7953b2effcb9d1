// The rendered slots converted to the 16-bit sample values of the instruments a program maps.
#include "synth/rendered_samples.h"

#include "synth/generators/curves.h"

int32_t rendered_slot_for_instrument(const ProgramData& program, int32_t instrument_index) {
    return program_instrument_slot(program, instrument_index + 1);
}

void rendered_slot_to_pcm16(const double* slot, int32_t slot_length, int16_t* data, int32_t count) {
    int32_t available = slot ? slot_length : 0;
    for (int32_t i = 0; i < count; ++i) {
        double value = i < available ? synth_clip(slot[i]) : 0.0;
        data[i] = static_cast<int16_t>(value * 32765.0);
    }
}

bool rendered_sample_fill(const ProgramData& program, const RenderSlots& slots, int16_t* data,
                          int32_t byte_count, int32_t instrument_index) {
    int32_t slot = rendered_slot_for_instrument(program, instrument_index);
    if (slot < 0) return false;
    // A slot shorter than the sample fills what it holds; the rest stays silent.
    rendered_slot_to_pcm16(slot_samples(slots, slot), slot_length(slots, slot), data,
                           byte_count / 2);
    return true;
}
