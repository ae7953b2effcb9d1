// The volume column of a cell: set volume, volume and panning slides, vibrato, tone portamento.
#include "replay/volume_column.h"

#include <algorithm>

#include "replay/modulation.h"

namespace {

void volume_down(Channel& channel, int y) {
    channel.volume = std::max(channel.volume - y, 0);
    channel.update_flags |= UPDATE_VOLUME;
}

void volume_up(Channel& channel, int y) {
    channel.volume = std::min(channel.volume + y, 64);
    channel.update_flags |= UPDATE_VOLUME;
}

// The panning slides leave the stored panning unclamped; the voice update clamps its result.
void panning_slide(Channel& channel, int delta) {
    channel.panning = slide_unbounded(channel.panning, delta);
    channel.update_flags |= UPDATE_PANNING;
}

void set_panning(Channel& channel, int y) {
    channel.panning = y * 16;
    channel.update_flags |= UPDATE_PANNING;
}

// Tone portamento from the volume column keeps the frequency update of the row tick.
void tone_porta(Channel& channel, int y) {
    if (y != 0) channel.porta_speed = static_cast<uint8_t>(y * 16);
    channel.porta_target = channel.note_period;
    channel.update_flags &= ~UPDATE_TRIGGER;
}

void vibrato(Channel& channel, int y) {
    channel.vibrato_depth = static_cast<uint8_t>(y);
    channel_vibrato(channel);
    channel_advance_vibrato(channel);
}

} // namespace

void channel_volume_column(Channel& channel, uint8_t byte) {
    int y = byte & 0x0F;
    if (byte >= 0x10 && byte <= 0x50) {
        channel.volume = byte - 16;
        channel.update_flags |= UPDATE_VOLUME;
        return;
    }
    switch (byte >> 4) {
    case 0x6:
    case 0x8:
        volume_down(channel, y);
        break;
    case 0x7:
    case 0x9:
        volume_up(channel, y);
        break;
    case 0xA:
        channel.vibrato_speed = static_cast<uint8_t>(y);
        break;
    case 0xB:
        channel.vibrato_depth = static_cast<uint8_t>(y);
        break;
    case 0xC:
        set_panning(channel, y);
        break;
    case 0xD:
        panning_slide(channel, -y);
        break;
    case 0xE:
        panning_slide(channel, y);
        break;
    case 0xF:
        tone_porta(channel, y);
        break;
    default:
        break;
    }
}

void channel_volume_column_tick(Channel& channel, uint8_t byte) {
    int y = byte & 0x0F;
    switch (byte >> 4) {
    case 0x6:
        volume_down(channel, y);
        break;
    case 0x7:
        volume_up(channel, y);
        break;
    case 0xB:
        vibrato(channel, y);
        break;
    case 0xD:
        panning_slide(channel, -y);
        break;
    case 0xE:
        panning_slide(channel, y);
        break;
    case 0xF:
        channel_tone_porta(channel);
        break;
    default:
        break;
    }
}
