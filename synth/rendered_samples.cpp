// The rendered slots converted to the 16-bit sample values of instruments 0..5.
#include "synth/rendered_samples.h"

#include "synth/generators/curves.h"

int32_t rendered_slot_for_instrument(int32_t instrument_index) {
    static constexpr int32_t SLOTS[6] = {5, 4, 6, 6, 6, 6};
    if (instrument_index < 0 || instrument_index > 5) return -1;
    return SLOTS[instrument_index];
}

void rendered_slot_to_pcm16(const double* slot, int32_t slot_length, int16_t* data, int32_t count) {
    int32_t available = slot ? slot_length : 0;
    for (int32_t i = 0; i < count; ++i) {
        double value = i < available ? synth_clip(slot[i]) : 0.0;
        data[i] = static_cast<int16_t>(value * 32765.0);
    }
}

bool rendered_sample_fill(const RenderSlots& slots, int16_t* data, int32_t byte_count,
                          int32_t instrument_index) {
    int32_t slot = rendered_slot_for_instrument(instrument_index);
    if (slot < 0) return false;
    // A slot shorter than the sample fills what it holds; the rest stays silent.
    rendered_slot_to_pcm16(slot_samples(slots, slot), slot_length(slots, slot), data,
                           byte_count / 2);
    return true;
}
