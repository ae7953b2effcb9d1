// What the studio page adds to libkorvex in WebAssembly: a render after an edit with each
// action rendered anew handed to JavaScript (Module.onStudioAction), since a C callback cannot
// be a JavaScript function without a table entry made at run time; and slots filled from
// samples another instance rendered (the studio renders in a Worker, and the AudioWorklet that
// plays hands the samples to its song).
#include <emscripten.h>

#include <cstring>
#include <new>
#include <utility>

#include "korvex/korvex.h"
#include "library/api_records.h"

namespace {

EM_JS(void, report_studio_action, (int action), {
    if (Module["onStudioAction"]) Module["onStudioAction"](action);
});

void studio_action(int action, void*) {
    report_studio_action(action);
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE korvex_slots* korvex_studio_render_again(korvex_render_memo* memo,
                                                              const korvex_program* program) {
    return korvex_program_render_again(memo, program, studio_action, nullptr);
}

// Empty slots; NULL when out of memory. Free them with korvex_slots_free.
EMSCRIPTEN_KEEPALIVE korvex_slots* korvex_studio_slots_create() {
    return new (std::nothrow) korvex_slots;
}

// Slot `slot` (1..19) takes a copy of `length` samples in place of what it held; 0 for a slot
// outside the table or when out of memory (the slot is then left as it was).
EMSCRIPTEN_KEEPALIVE int korvex_studio_slots_set(korvex_slots* slots, int slot,
                                                 const double* samples, int32_t length) {
    if (slots == nullptr || slot < 1 || slot >= KORVEX_SLOT_COUNT || length < 0) return 0;
    SlotSamples copy;
    if (length > 0) {
        copy = SlotSamples(new (std::nothrow) double[length]);
        if (!copy) return 0;
        std::memcpy(copy.get(), samples, static_cast<size_t>(length) * sizeof(double));
    }
    slots->slots.samples[slot] = std::move(copy);
    slots->slots.length[slot] = length;
    return 1;
}

} // extern "C"
