// The volume column of a cell: set volume, volume and panning slides, vibrato, tone portamento.
#pragma once

#include <cstdint>

#include "replay/channel.h"

// The row-tick action of a volume-column byte (also run when a delayed note starts).
void channel_volume_column(Channel& channel, uint8_t byte);
// The action of a volume-column byte on the other ticks of its row.
void channel_volume_column_tick(Channel& channel, uint8_t byte);
