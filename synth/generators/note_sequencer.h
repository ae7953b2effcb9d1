// The render program's own note sequencer: channels that play rendered slots at note pitches.
#pragma once

struct ActionFrame;

void sequencer_play(ActionFrame& frame); // 0x07
