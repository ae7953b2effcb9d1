// What the page adds to libkorvex in WebAssembly: the built-in song's load with its render
// progress handed to JavaScript (a C callback cannot be a JavaScript function without a table
// entry made at run time).
#include <emscripten.h>

#include <cstddef>

#include "korvex/korvex.h"

namespace {

// Calls Module.onRenderAction(action) when the JavaScript side set it.
EM_JS(void, report_render_action, (int action), {
    if (Module["onRenderAction"]) Module["onRenderAction"](action);
});

void render_action(int action, void*) {
    report_render_action(action);
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE korvex_song* korvex_web_load_builtin(char* error,
                                                                     size_t error_size) {
    korvex_builtin_callbacks callbacks = {render_action, nullptr, nullptr};
    return korvex_song_load_builtin(&callbacks, error, error_size);
}
