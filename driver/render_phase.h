// The render phase of the program: the banner and the run of the embedded render program with
// its progress text.
#pragma once

#include <cstdio>

#include "synth/render_slots.h"

// The banner in its six writes.
void render_phase_print_banner(std::FILE* out);

// The progress text of one render action ("Render action no.N\r" and 21 spaces), flushed;
// `console` is the std::FILE* to print to.
void render_phase_print_action(int action, void* console);

// Prints the banner, then runs the embedded render program into `slots` with its progress
// text; every text is flushed as it is printed.
void render_phase_run(std::FILE* out, RenderSlots& slots);
