// The banner and the run of the embedded render program into the process-wide slot table.
#include "driver/render_phase.h"

#include "synth/embedded_render_program.h"

// The slot table shared by the whole process; render_phase_run has the embedded render program
// fill it, so it is filled only after that call.
RenderSlots render_slots;

void render_phase_print_banner(std::FILE* out) {
    static const char* const WRITES[] = {
        "=========================================================================\n\n",
        "            KORVEX'08 32-EXE MUSIC\n",
        "             \n",
        "              ruk/plenk - morvath\n",
        "             \n\n",
        "=========================================================================\n\n",
    };
    // Each piece is flushed right after it is written, so the banner shows piece by piece even
    // when `out` is buffered.
    for (const char* text : WRITES) {
        std::fputs(text, out);
        std::fflush(out);
    }
}

void render_phase_run(std::FILE* out) {
    render_phase_print_banner(out);
    render_program_run(embedded_render_program(), render_slots, out);
}
