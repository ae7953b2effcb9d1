// The banner and the run of the embedded render program.
#include "face/render_phase.h"

void render_phase_print_banner(std::FILE* out) {
    // Six separate strings, each flushed as soon as it is written.
    static const char* const WRITES[] = {
        "=========================================================================\n\n",
        "            KORVEX'08 32-EXE MUSIC\n",
        "             \n",
        "              ruk/plenk - morvath\n",
        "             \n\n",
        "=========================================================================\n\n",
    };
    for (const char* text : WRITES) {
        std::fputs(text, out);
        std::fflush(out);
    }
}

void render_phase_print_title_banner(std::FILE* out, const char* title) {
    std::fputs("=========================================================================\n\n"
               "            ",
               out);
    // The title goes out as given, so it must be zero-terminated.
    std::fputs(title, out);
    std::fputs("\n             \n\n"
               "=========================================================================\n\n",
               out);
    std::fflush(out);
}

void render_phase_action_words(char* text, int action) {
    // snprintf keeps at most 31 characters and the zero. "Render action no." with any int needs at
    // most 28.
    std::snprintf(text, RENDER_ACTION_TEXT_SIZE, "Render action no.%d", action);
}

// Has the shape of the progress callback that korvex_program_render takes; `console` comes back as
// the user argument given to it.
void render_phase_print_action(int action, void* console) {
    auto* out = static_cast<std::FILE*>(console);
    char words[RENDER_ACTION_TEXT_SIZE];
    render_phase_action_words(words, action);
    // The carriage return goes back to the line's start, and 21 spaces are written over the words
    // just printed.
    std::fprintf(out, "%s\r%21s", words, "");
    std::fflush(out);
}
