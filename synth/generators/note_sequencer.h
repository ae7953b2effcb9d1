// The render program's own note sequencer: channels that play rendered slots at note pitches.
#pragma once

#include "synth/render_slots.h"

struct ActionFrame;

void sequencer_play(ActionFrame& frame); // 0x07

// The slots a decoded op 0x07 action can play: those of the cells with a note, in every row
// its note area holds (the rows its samples reach are among them).
SlotSet sequencer_sources(const ActionFrame& frame);
