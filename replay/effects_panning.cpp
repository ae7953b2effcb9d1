// Panning effects: set panning, coarse set panning and the panning slide.
#include <algorithm>

#include "replay/effects.h"

// The whole parameter becomes the panning as it stands, with no clamping.
void row_set_panning(RowContext& row) {
    row.effect.channel.panning = row.effect.cell.param;
    row.effect.channel.update_flags |= UPDATE_PANNING;
}

// E8y takes the low nibble times 16, so E8F gives 240, and full right at 255 is never reached.
void row_set_coarse_panning(RowContext& row) {
    row.effect.channel.panning = param_y(row.effect.cell) * 16;
    row.effect.channel.update_flags |= UPDATE_PANNING;
}

// A zero parameter keeps the remembered slide and flags no update.
void row_panning_slide(RowContext& row) {
    if (row.effect.cell.param == 0) return;
    row.effect.channel.panning_slide = row.effect.cell.param;
    row.effect.channel.update_flags |= UPDATE_PANNING;
}

// When x is set it wins over y: P23 raises the panning by 2 per tick, capped at 255.
void tick_panning_slide(EffectContext& context) {
    Channel& channel = context.channel;
    channel.panning = nibble_slide(channel.panning, channel.panning_slide, 255);
    channel.update_flags |= UPDATE_PANNING;
}
