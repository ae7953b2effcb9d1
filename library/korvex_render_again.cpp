// The public memo of rendered actions, through which a program renders again after an edit.
#include <memory>
#include <new>

#include "library/api_records.h"
#include "synth/program_data.h"
#include "synth/render_again.h"

// Holds the RenderMemo behind an opaque handle, so C callers never see its layout.
struct korvex_render_memo {
    RenderMemo memo;
};

extern "C" {

korvex_render_memo* korvex_render_memo_create(void) {
    return new (std::nothrow) korvex_render_memo;
}

void korvex_render_memo_free(korvex_render_memo* memo) {
    delete memo;
}

// Renders into fresh slots that the caller owns, handing the memo to render_program_again without
// const. A null memo or program, or a lack of memory, gives null.
korvex_slots* korvex_program_render_again(korvex_render_memo* memo, const korvex_program* program,
                                          void (*render_action)(int action, void* user),
                                          void* user) {
    if (memo == nullptr || program == nullptr) return nullptr;
    ProgressRelay relay{render_action, user};
    try {
        auto slots = std::make_unique<korvex_slots>();
        render_program_again(program_view(program->data), memo->memo, slots->slots,
                             render_action ? relay_action : nullptr, &relay);
        return slots.release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Reads the memo's `changed` field as render_program_again leaves it; a null memo reads as 0.
uint32_t korvex_render_memo_changed_slots(const korvex_render_memo* memo) {
    return memo != nullptr ? memo->memo.changed : 0;
}

} // extern "C"
