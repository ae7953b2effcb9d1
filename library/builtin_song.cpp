// Korvex's own song: render phase, sample hook, embedded module.
#include "library/builtin_song.h"

#include "data/embedded_module.h"
#include "module/memory_stream.h"
#include "synth/rendered_samples.h"
#include "module/module_loader.h"
#include "synth/embedded_render_program.h"
#include "synth/render_program.h"

namespace {

struct HookContext {
    const RenderSlots* slots;
    const korvex_builtin_callbacks* callbacks;
};

void report_action(int action, void* user) {
    const auto* callbacks = static_cast<const korvex_builtin_callbacks*>(user);
    if (callbacks->render_action) callbacks->render_action(action, callbacks->user);
}

// Every sample of instruments 0..5 gets its instrument's rendered sound; other samples keep
// their zeros.
void fill_rendered(void* user, int16_t* data, int32_t byte_count, int32_t, int32_t instrument,
                   int32_t sample) {
    const auto* context = static_cast<const HookContext*>(user);
    if (!rendered_sample_fill(*context->slots, data, byte_count, instrument)) return;
    const korvex_builtin_callbacks* callbacks = context->callbacks;
    if (callbacks && callbacks->sample_filled)
        callbacks->sample_filled(instrument, sample, callbacks->user);
}

} // namespace

Song* builtin_song_load(const korvex_builtin_callbacks* callbacks, std::string& reason) {
    // The slots live for this load only: the module keeps its own copies of the sounds.
    RenderSlots slots;
    render_program_run(embedded_render_program(), slots,
                       callbacks && callbacks->render_action ? report_action : nullptr,
                       const_cast<korvex_builtin_callbacks*>(callbacks));
    HookContext context{&slots, callbacks};
    MemoryBlob blob{embedded_module, embedded_module_size};
    return song_create(MEMORY_STREAM_CALLBACKS, &blob, {fill_rendered, &context}, &reason);
}
