// The render program carried by Korvex: 25 actions that build the sounds of the module's first
// six instruments in slots 2 to 6 (and an unused study in slots 7 to 10). It is written as text
// in data/korvex.kvp; the build assembles it (korvex_compose --program-cpp) into the source of
// the korvex_data library, which defines these functions.
#pragma once

#include "synth/program_data.h"
#include "synth/render_program.h"

// The program's streams; they live for the whole process.
const RenderProgram& embedded_render_program();

// The same program as a value: its streams, which instrument of the embedded song each slot
// fills (instruments 1..6 take slots 5, 4, 6, 6, 6, 6), and its slots' names.
const ProgramData& embedded_program_data();
