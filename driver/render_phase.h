// The render phase of the program: the process-wide slot table, the banner and the run of the
// embedded render program.
#pragma once

#include "synth/render_slots.h"

#include <cstdio>

// Filled by the render phase; read afterwards by the sample-load hook and --dump-slots. It
// lives, with its buffers, until the process ends.
extern RenderSlots render_slots;

// The banner in its six writes.
void render_phase_print_banner(std::FILE* out);

// Prints the banner, then runs the embedded render program into `render_slots` with its
// progress text; every text is flushed as it is printed.
void render_phase_run(std::FILE* out);
