// The banner and the run of the embedded render program into the process-wide slot table.
#include "driver/render_phase.h"

#include "synth/embedded_render_program.h"

RenderSlots render_slots;

void render_phase_print_banner(std::FILE* out) {
    static const char RULE[] =
        "=========================================================================\n\n";
    std::fputs(RULE, out);
    std::fputs("            KORVEX'08 32-EXE MUSIC\n", out);
    std::fputs("             \n", out);
    std::fputs("              ruk/plenk - morvath\n", out);
    std::fputs("             \n\n", out);
    std::fputs(RULE, out);
    std::fflush(out);
}

void render_phase_run(std::FILE* out) {
    render_phase_print_banner(out);
    render_program_run(embedded_render_program(), render_slots, out);
}
