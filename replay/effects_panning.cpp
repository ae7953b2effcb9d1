// Panning effects: set panning, coarse set panning and the panning slide.
#include <algorithm>

#include "replay/effects.h"

void row_set_panning(RowContext& row) {
    row.effect.channel.panning = row.effect.cell.param;
    row.effect.channel.update_flags |= UPDATE_PANNING;
}

void row_set_coarse_panning(RowContext& row) {
    row.effect.channel.panning = param_y(row.effect.cell) * 16;
    row.effect.channel.update_flags |= UPDATE_PANNING;
}

void row_panning_slide(RowContext& row) {
    if (row.effect.cell.param == 0) return;
    row.effect.channel.panning_slide = row.effect.cell.param;
    row.effect.channel.update_flags |= UPDATE_PANNING;
}

void tick_panning_slide(EffectContext& context) {
    Channel& channel = context.channel;
    int x = channel.panning_slide >> 4;
    int y = channel.panning_slide & 0x0F;
    if (x != 0)
        channel.panning = std::min(channel.panning + x, 255);
    else if (y != 0)
        channel.panning = std::max(channel.panning - y, 0);
    channel.update_flags |= UPDATE_PANNING;
}
