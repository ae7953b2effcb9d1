// Row processing: the row tick of every channel.
#pragma once

#include "replay/replay.h"

// Applies the current row's cells: notes, instruments, volume column, key-off and the row-tick
// part of each effect; collects the row's position changes in next_order and next_row.
void replay_process_row(Replay& replay);
