// The render program carried by Korvex: 25 actions that build the sounds of the module's first
// six instruments in slots 2 to 6 (and an unused study in slots 7 to 10).
#pragma once

#include "synth/render_program.h"

// The program's streams, assembled once from its action list; they live for the whole process.
const RenderProgram& embedded_render_program();
