// Korvex's own song: the instruments synthesized by the embedded render program, then the
// embedded module loaded with its first six instruments taken from the rendered sounds.
#pragma once

#include <string>

#include "korvex/korvex.h"

struct Song;

// Runs the render phase and loads the embedded module; `callbacks` (may be null) hear of each
// render action and each filled sample. Null on failure, with a one-line `reason`.
Song* builtin_song_load(const korvex_builtin_callbacks* callbacks, std::string& reason);
