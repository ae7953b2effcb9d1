// What the studio page adds to libkorvex in WebAssembly: a render after an edit with each
// action rendered anew handed to JavaScript (Module.onStudioAction), since a C callback cannot
// be a JavaScript function without a table entry made at run time.
#include <emscripten.h>

#include "korvex/korvex.h"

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

} // extern "C"
