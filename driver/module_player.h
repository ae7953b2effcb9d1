// Playing module files live, one after another, with a header, a status line and keys.
#pragma once

#include <string>
#include <vector>

#include "driver/live_session.h"
#include "driver/module_source.h"
#include "face/play_choice.h"

// Plays `paths` in order, each as `choice` says (by default to its end). Keys: q or Escape
// quit, space pauses, left and right seek 10 s, n and p go to the next and previous module.
// Returns the exit code: 0, 1 when the sound device cannot be opened and no key could ever end
// the run, 2 when a module could not be loaded (the others still play).
// With a `program` (may be null), the instruments it maps take its sounds.
// With a `slot` (slot >= 0; no paths then), the program's slot is played alone as one note.
int module_player_run(const std::vector<std::string>& paths, const PlayChoice& choice,
                      const korvex_program* program, const SlotNote& slot = {});
