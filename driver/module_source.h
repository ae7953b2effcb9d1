// Where the song comes from: the built-in song with its console text, or a module file.
#pragma once

#include <cstdio>
#include <string>

#include "face/play_choice.h"
#include "korvex/korvex.h"

// Runs the render phase of `program` and loads the built-in song with its sounds, printing the
// render progress and one "+" per filled sample to `console`. Null when the module does not
// load, with the reason in `reason` ("out of memory" when memory ran out).
korvex_song* module_source_load_builtin(std::FILE* console, const korvex_program* program,
                                        std::string& reason);

// Loads the module at `path`; "-" reads it from standard input. With a `program` (may be null)
// the instruments it maps take its sounds, else the module keeps its own samples. Null on
// failure, with a one-line `reason`.
korvex_song* module_source_load_file(const std::string& path, const korvex_program* program,
                                     std::string& reason);

// A slot of the program heard alone: the song of one note that plays it (the note from 1, C-0,
// to 96, B-7; 49, C-4, plays the sound as rendered).
struct SlotNote {
    int slot = -1; // -1: none
    int note = 49;
};
// The song of that note, its sound rendered by `program`; "slot N" names it. Null on failure,
// with a one-line `reason`.
korvex_song* module_source_load_slot(const SlotNote& slot, const korvex_program* program,
                                     std::string& reason);
std::string module_source_slot_name(const SlotNote& slot);

// Says on standard error, in one line, what the load of `path` overlooked; nothing when nothing.
void module_source_report_warning(const std::string& path, const korvex_song* song);

// False for a module cut so short that nothing is left to play (the file ends early, and no
// pattern holds a note or no instrument a sound), with a one-line `reason` that says where the
// file at `path` ends and after how many bytes.
bool module_source_playable(const std::string& path, const korvex_song* song, std::string& reason);

// Says on standard error, one line for each of --mute and --solo, when the option names channels
// the module of `name` does not have.
void module_source_report_channels(const std::string& name, const korvex_song* song,
                                   const PlayChoice& choice);
