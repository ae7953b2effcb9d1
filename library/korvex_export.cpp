// Export for trackers: a song as an XM module file, a rendered slot as 16-bit values and as a
// FastTracker 2 instrument file.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "library/api_records.h"
#include "module/xm_export.h"
#include "synth/rendered_samples.h"

namespace {

// Copies a whole file into the caller's buffer when it fits; returns the file's size.
size_t give_file(const std::vector<uint8_t>& file, void* data, size_t size) {
    if (data != nullptr && size >= file.size()) std::memcpy(data, file.data(), file.size());
    return file.size();
}

// The semitones (and 1/128 semitones) from C-4's 8363 Hz up to the slots' rate, so that C-4
// plays a slot's sound as it was rendered: 28 semitones and 100/128 for 44100 Hz.
void slot_tuning(int8_t& relative_note, int8_t& finetune) {
    double semitones = 12.0 * std::log2(KORVEX_SAMPLE_RATE / 8363.0);
    auto steps = static_cast<int>(std::lround(semitones * 128.0));
    relative_note = static_cast<int8_t>(steps / 128);
    finetune = static_cast<int8_t>(steps % 128);
}

} // namespace

extern "C" {

size_t korvex_song_export_xm(const korvex_song* song, void* data, size_t size) {
    if (song == nullptr) return 0;
    try {
        return give_file(xm_write(xm_export_module(*song->song)), data, size);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int32_t korvex_slots_pcm16(const korvex_slots* slots, int slot, int16_t* values, int32_t count) {
    int32_t length = korvex_slots_length(slots, slot);
    if (values != nullptr && count > 0)
        rendered_slot_to_pcm16(korvex_slots_samples(slots, slot), length, values,
                               std::min(count, length));
    return length;
}

size_t korvex_slots_export_xi(const korvex_slots* slots, int slot, const char* name, void* data,
                              size_t size) {
    int32_t length = korvex_slots_length(slots, slot);
    if (length == 0) return 0;
    try {
        std::vector<int16_t> values(static_cast<size_t>(length));
        korvex_slots_pcm16(slots, slot, values.data(), length);
        XmSample sample;
        sample.name = name != nullptr ? name : "";
        sample.sixteen_bit = true;
        sample.values.assign(values.begin(), values.end());
        slot_tuning(sample.relative_note, sample.finetune);
        XmInstrument instrument;
        instrument.name = sample.name;
        instrument.samples.push_back(sample);
        return give_file(xi_write(instrument, "korvex"), data, size);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

} // extern "C"
