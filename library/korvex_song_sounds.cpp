// New sounds for a song that is playing: the samples a program maps refilled from its slots, in
// place, as the song's load filled them.
#include <algorithm>
#include <cstring>

#include "library/api_records.h"
#include "module/module_samples.h"
#include "module/song.h"
#include "synth/rendered_samples.h"

namespace {

// Fills the sample as the load's hook did at `bits`: the sound's 16-bit values over the
// sample's bytes, which for an 8-bit sample are then widened a byte to a value.
void refill(Sample& sample, const RenderSlots& slots, int slot, int bits) {
    uint32_t length = sample.length;
    // The load's buffer was zero-filled, the values past the sound too.
    std::fill_n(sample.data, length + SAMPLE_GUARD_VALUES, 0);
    auto byte_count = static_cast<int32_t>(int64_t{length} * bits / 8);
    rendered_slot_to_pcm16(slot_samples(slots, slot), slot_length(slots, slot), sample.data,
                           byte_count / 2);
    if (bits == 8) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(sample.data);
        for (uint32_t k = length; k-- > 0;)
            sample.data[k] = static_cast<int16_t>(static_cast<uint16_t>(bytes[k] << 8));
    }
    module_write_sample_guard(sample);
}

} // namespace

extern "C" {

int korvex_song_set_sounds(korvex_song* song, const korvex_program* program,
                           const korvex_slots* slots) {
    if (song == nullptr || program == nullptr || slots == nullptr || !song->synthesized) return 0;
    Song& s = *song->song;
    for (int i = 0; i < s.instrument_count; i++) {
        int slot = rendered_slot_for_instrument(program->data, i);
        if (slot < 0) continue;
        const Instrument& instrument = s.instruments[i];
        for (uint32_t j = 0; j < instrument.sample_count && j < MAX_INSTRUMENT_SAMPLES; j++) {
            // A song's samples are its own (read-only to its players, not to it); the empty
            // stand-in holds no data and is never written.
            auto& sample = const_cast<Sample&>(*instrument.samples[j]);
            if (sample.data == nullptr || sample.length == 0) continue;
            size_t at = static_cast<size_t>(i) * MAX_INSTRUMENT_SAMPLES + j;
            int bits = at < song->filled_bits.size() && song->filled_bits[at] == 8 ? 8 : 16;
            refill(sample, slots->slots, slot, bits);
        }
    }
    return 1;
}

} // extern "C"
