// The public render programs: Korvex's own, and the slots a run of one renders.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "library/api_records.h"
#include "synth/embedded_render_program.h"
#include "synth/program_text.h"
#include "synth/render_program.h"

extern "C" {

// Wraps the embedded program data in a new handle that the caller frees with korvex_program_free;
// only a failed allocation gives null.
korvex_program* korvex_program_load_builtin(void) {
    try {
        return new korvex_program{embedded_program_data()};
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// The text is taken as its first `length` bytes, and a null name becomes "program". On failure the
// handle is null and `error` gets every parse message, cut to `error_size` - 1 characters and
// ended with a NUL.
korvex_program* korvex_program_load_text(const char* text, size_t length, const char* name,
                                         char* error, size_t error_size) {
    if (text == nullptr) {
        api_report_error("no program text given", error, error_size);
        return nullptr;
    }
    try {
        auto program = std::make_unique<korvex_program>();
        std::vector<std::string> errors;
        // The unique_ptr owns the handle until a successful parse releases it. On failure it frees
        // the half-filled program when the block ends.
        if (program_text_parse_to_render({text, length}, name ? name : "program", program->data,
                                         errors))
            return program.release();
        // Joins the messages with newlines between them and none in front: {"a", "b"} becomes
        // "a\nb".
        std::string lines;
        for (const std::string& line : errors)
            lines.append(lines.empty() ? "" : "\n").append(line);
        api_report_error(lines, error, error_size);
    } catch (const std::bad_alloc&) {
        api_report_error("out of memory", error, error_size);
    }
    return nullptr;
}

// Returns the full printed length whatever the buffer holds, so a caller can ask with a null or
// empty buffer and then give size + 1. With size 4 and a 10-character text, it writes 3 characters
// and a NUL and returns 10. A return of 0 also covers a null program, a failed print and a lack of
// memory.
size_t korvex_program_text(const korvex_program* program, char* text, size_t size) {
    if (program == nullptr) return 0;
    std::string printed;
    std::string reason;
    try {
        if (!program_text_print(program->data, printed, reason)) return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (text != nullptr && size > 0) {
        size_t n = std::min(printed.size(), size - 1);
        std::memcpy(text, printed.data(), n);
        text[n] = '\0';
    }
    return printed.size();
}

int korvex_program_instrument_slot(const korvex_program* program, int instrument) {
    return program != nullptr ? program_instrument_slot(program->data, instrument) : -1;
}

// Gives "" for a null program or a slot outside 0..KORVEX_SLOT_COUNT-1. Otherwise the pointer is
// into the program's own string and lasts no longer than the program.
const char* korvex_program_slot_name(const korvex_program* program, int slot) {
    if (program == nullptr || slot < 0 || slot >= KORVEX_SLOT_COUNT) return "";
    return program->data.slot_names[static_cast<size_t>(slot)].c_str();
}

void korvex_program_free(korvex_program* program) {
    delete program;
}

// The relay carries the caller's callback and user pointer, and relay_action is passed on only
// when a callback exists. The slots belong to the caller, who frees them with korvex_slots_free;
// if memory runs out mid-run, they are freed here and null is returned.
korvex_slots* korvex_program_render(const korvex_program* program,
                                    void (*render_action)(int action, void* user), void* user) {
    if (program == nullptr) return nullptr;
    auto* slots = new (std::nothrow) korvex_slots;
    if (slots == nullptr) return nullptr;
    ProgressRelay relay{render_action, user};
    try {
        render_program_run(program_view(program->data), slots->slots,
                           render_action ? relay_action : nullptr, &relay);
    } catch (const std::bad_alloc&) {
        delete slots;
        return nullptr;
    }
    return slots;
}

void korvex_slots_free(korvex_slots* slots) {
    delete slots;
}

int32_t korvex_slots_length(const korvex_slots* slots, int slot) {
    return slots != nullptr ? slot_length(slots->slots, slot) : 0;
}

const double* korvex_slots_samples(const korvex_slots* slots, int slot) {
    return slots != nullptr ? slot_samples(slots->slots, slot) : nullptr;
}

korvex_slots* korvex_slots_create(void) {
    return new (std::nothrow) korvex_slots;
}

// The null checks come before the range checks, so a null `slots` gives KORVEX_ERROR_NULL even
// with a bad slot. Slot 0 is refused. A null or zero-length input leaves `copy` empty and so
// clears the slot. Otherwise the samples are copied: length 3 copies 24 bytes. The caller keeps
// its own buffer.
korvex_error korvex_slots_set(korvex_slots* slots, int slot, const double* samples,
                              int32_t length) {
    if (slots == nullptr || (samples == nullptr && length > 0)) return KORVEX_ERROR_NULL;
    if (slot < 1 || slot >= KORVEX_SLOT_COUNT || length < 0) return KORVEX_ERROR_SLOT;
    SlotSamples copy;
    if (length > 0) {
        copy = SlotSamples(new (std::nothrow) double[length]);
        if (!copy) return KORVEX_ERROR_MEMORY;
        std::memcpy(copy.get(), samples, static_cast<size_t>(length) * sizeof(double));
    }
    slots->slots.samples[slot] = std::move(copy);
    slots->slots.length[slot] = length;
    return KORVEX_OK;
}

} // extern "C"
