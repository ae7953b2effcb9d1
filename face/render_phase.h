// The render phase of the program: the banner and the run of the embedded render program with
// its progress text.
#pragma once

#include <cstdio>

#include "korvex/korvex.h"

// The banner in its six writes.
void render_phase_print_banner(std::FILE* out);
// The same banner with a song's title in the place of Korvex's own name and credits.
void render_phase_print_title_banner(std::FILE* out, const char* title);

// Room for the words of one render action's progress and their terminating zero.
constexpr int RENDER_ACTION_TEXT_SIZE = 32;
// The words of one render action's progress, "Render action no.N", into `text`.
void render_phase_action_words(char* text, int action);
// The progress text of one render action (its words, "\r" and 21 spaces), flushed; `console`
// is the std::FILE* to print to.
void render_phase_print_action(int action, void* console);

// Prints the banner, then renders `program` with its progress text; every text is flushed as it
// is printed. The rendered slots, or null when out of memory. Inline, so that a program that
// prints the banner without this call (korvex-tiny) does not link korvex_program_render and, in
// a static link, the text form of programs behind it.
inline korvex_slots* render_phase_run(std::FILE* out, const korvex_program* program) {
    render_phase_print_banner(out);
    return korvex_program_render(program, render_phase_print_action, out);
}
