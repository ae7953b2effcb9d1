// The volume column of a cell: set volume, volume and panning slides, vibrato, tone portamento.
#pragma once

#include <cstdint>

#include "replay/channel.h"

// An action of a volume-column byte: the command is the byte's high nibble, its parameter the
// low nibble (set volume takes the whole byte).
using VolumeColumnAction = void (*)(Channel& channel, uint8_t byte);

struct VolumeColumnActions {
    VolumeColumnAction row;  // null: nothing on the row tick
    VolumeColumnAction tick; // null: nothing on the later ticks
    const char* name;
};

// Indexed by the byte's high nibble.
extern const VolumeColumnActions VOLUME_COLUMN_TABLE[16];

// The row-tick action of a volume-column byte (also run when a delayed note starts).
void channel_volume_column(Channel& channel, uint8_t byte);
// The action of a volume-column byte on the other ticks of its row.
void channel_volume_column_tick(Channel& channel, uint8_t byte);
