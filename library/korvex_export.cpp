// Songs and slots in tracker form: a song as an XM module file, a rendered slot as 16-bit
// values, as a FastTracker 2 instrument file and as a song of one note that plays it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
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

// The slot's sound as an instrument of one 16-bit sample without loop, tuned to the slots' rate.
XmInstrument slot_instrument(const korvex_slots* slots, int slot, const char* name) {
    int32_t length = korvex_slots_length(slots, slot);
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
    return instrument;
}

constexpr int NOTE_C4 = 49;
constexpr int ROWS_PER_PATTERN = 256;
// At the default speed 6 and 125 BPM, a row lasts 6 ticks of 2.5 / 125 s.
constexpr double ROW_SECONDS = 6 * 2.5 / 125;

// One channel: `note` of instrument 1 on the first row, then as many empty rows (and patterns
// of 256 rows) as the sound lasts at that note, and one more.
XmModule one_note_module(const XmInstrument& instrument, int note) {
    double seconds = static_cast<double>(instrument.samples[0].values.size()) /
                     KORVEX_SAMPLE_RATE * std::exp2((NOTE_C4 - note) / 12.0);
    auto rows = static_cast<int>(std::ceil(seconds / ROW_SECONDS)) + 1;
    rows = std::min(rows, ROWS_PER_PATTERN * XM_ORDER_TABLE_SIZE);
    XmModule module;
    module.title = instrument.name;
    module.tracker = "korvex";
    module.channels = 1;
    module.orders.clear();
    for (int first = 0; first < rows; first += ROWS_PER_PATTERN) {
        XmPattern pattern;
        pattern.rows = static_cast<uint16_t>(std::min(ROWS_PER_PATTERN, rows - first));
        module.orders.push_back(static_cast<uint8_t>(module.patterns.size()));
        module.patterns.push_back(pattern);
    }
    xm_set_cell(module.patterns[0], 1, 0, 0, {static_cast<uint8_t>(note), 1, 0, 0, 0});
    module.instruments.push_back(instrument);
    return module;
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

size_t korvex_song_export_xm_recipe(const korvex_song* song, const korvex_program* program,
                                    void* data, size_t size) {
    if (song == nullptr || program == nullptr) return 0;
    try {
        XmModule module = xm_export_module(*song->song);
        for (size_t i = 0; i < module.instruments.size(); ++i) {
            if (korvex_program_instrument_slot(program, static_cast<int>(i) + 1) < 0) continue;
            for (XmSample& sample : module.instruments[i].samples)
                std::fill(sample.values.begin(), sample.values.end(), 0);
        }
        return give_file(xm_write(module), data, size);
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
        XmInstrument instrument = slot_instrument(slots, slot, name);
        return give_file(xi_write(instrument, "korvex"), data, size);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

korvex_song* korvex_song_load_slot(const korvex_program* program, int slot, int note, char* error,
                                   size_t error_size) {
    if (note < 1 || note > 96) {
        api_report_error("a note from C-0 to B-7 (1 to 96)", error, error_size);
        return nullptr;
    }
    korvex_slots* slots = korvex_program_render(program, nullptr, nullptr);
    if (slots == nullptr) {
        api_report_error(program == nullptr ? "no program given" : "out of memory", error,
                         error_size);
        return nullptr;
    }
    korvex_song* song = nullptr;
    try {
        if (korvex_slots_length(slots, slot) == 0) {
            api_report_error("slot " + std::to_string(slot) + " is empty after the program runs",
                             error, error_size);
        } else {
            const char* name = korvex_program_slot_name(program, slot);
            std::string title = name[0] != '\0' ? name : "slot " + std::to_string(slot);
            std::vector<uint8_t> file =
                xm_write(one_note_module(slot_instrument(slots, slot, title.c_str()), note));
            song = korvex_song_load_memory(file.data(), file.size(), error, error_size);
        }
    } catch (const std::bad_alloc&) {
        api_report_error("out of memory", error, error_size);
    }
    korvex_slots_free(slots);
    return song;
}

} // extern "C"
