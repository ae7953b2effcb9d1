// The public render programs: Korvex's own, and the slots a run of one renders.
#include <new>

#include "library/api_records.h"
#include "synth/embedded_render_program.h"
#include "synth/render_program.h"

struct korvex_program {
    const RenderProgram* program; // the streams the interpreter reads
};

struct korvex_slots {
    RenderSlots slots;
};

namespace {

struct ProgressRelay {
    void (*render_action)(int action, void* user);
    void* user;
};

void relay_action(int action, void* user) {
    const auto* relay = static_cast<const ProgressRelay*>(user);
    relay->render_action(action, relay->user);
}

} // namespace

extern "C" {

korvex_program* korvex_program_load_builtin(void) {
    return new (std::nothrow) korvex_program{&embedded_render_program()};
}

void korvex_program_free(korvex_program* program) {
    delete program;
}

korvex_slots* korvex_program_render(const korvex_program* program,
                                    void (*render_action)(int action, void* user), void* user) {
    if (program == nullptr) return nullptr;
    auto* slots = new (std::nothrow) korvex_slots;
    if (slots == nullptr) return nullptr;
    ProgressRelay relay{render_action, user};
    try {
        render_program_run(*program->program, slots->slots, render_action ? relay_action : nullptr,
                           &relay);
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

} // extern "C"
