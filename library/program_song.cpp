// A song with synthesized instruments: the program's run, then the module's load with a hook
// that fills the mapped samples from the rendered slots.
#include "library/program_song.h"

#include "module/module_loader.h"
#include "module/song.h"
#include "synth/render_program.h"
#include "synth/rendered_samples.h"

namespace {

struct HookContext {
    const SongSynthesis* synthesis;
    const RenderSlots* slots;
};

void report_action(int action, void* user) {
    const auto* report = static_cast<const korvex_builtin_callbacks*>(user);
    report->render_action(action, report->user);
}

// Every sample of a mapped instrument gets its instrument's rendered sound; other samples keep
// what the module holds.
void fill_rendered(void* user, int16_t* data, int32_t byte_count, int32_t bits, int32_t instrument,
                   int32_t sample) {
    const auto* context = static_cast<const HookContext*>(user);
    const SongSynthesis& s = *context->synthesis;
    if (!rendered_sample_fill(*s.program, *context->slots, data, byte_count, instrument)) return;
    if (s.filled_bits) {
        size_t at = static_cast<size_t>(instrument) * MAX_INSTRUMENT_SAMPLES + sample;
        if (s.filled_bits->size() <= at) s.filled_bits->resize(at + 1);
        (*s.filled_bits)[at] = static_cast<uint8_t>(bits);
    }
    if (s.report && s.report->sample_filled) s.report->sample_filled(instrument, sample, s.report->user);
}

int32_t slot_length_of(void* user, int32_t instrument, int32_t) {
    const auto* context = static_cast<const HookContext*>(user);
    int32_t slot = rendered_slot_for_instrument(*context->synthesis->program, instrument);
    return slot < 0 ? -1 : slot_length(*context->slots, slot);
}

} // namespace

Song* program_song_load(const SongSynthesis& synthesis, const FileCallbacks& callbacks,
                        const void* source, std::string& reason, std::string& warning) {
    // The slots live for this load only: the song keeps its own copies of the sounds.
    RenderSlots slots;
    const korvex_builtin_callbacks* report = synthesis.report;
    bool told = report && report->render_action;
    render_program_run(program_view(*synthesis.program), slots, told ? report_action : nullptr,
                       const_cast<korvex_builtin_callbacks*>(report));
    HookContext context{&synthesis, &slots};
    SampleLoadHook hook{fill_rendered, &context};
    if (synthesis.slot_lengths) hook.length = slot_length_of;
    return song_create(callbacks, source, hook, &reason, &warning);
}
