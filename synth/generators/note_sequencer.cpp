// Per-sample operation of the note sequencer (op 0x07).
#include "synth/generators/note_sequencer.h"

#include "synth/action_frame.h"

void sequencer_play(ActionFrame&) {}
