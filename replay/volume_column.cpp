// The volume column of a cell: one table row per command (the byte's high nibble) with its
// row-tick and later-tick actions side by side, short actions by family, and the dispatch.
#include "replay/volume_column.h"

#include <algorithm>

#include "replay/modulation.h"

namespace {

int parameter(uint8_t byte) {
    return byte & 0x0F;
}

// Volume.

// 0x10..0x50 set the volume 0..64; 0x51..0x5F do nothing.
void set_volume(Channel& channel, uint8_t byte) {
    if (byte > 0x50) return;
    channel.volume = byte - 16;
    channel.update_flags |= UPDATE_VOLUME;
}

void volume_down(Channel& channel, uint8_t byte) {
    channel.volume = std::max(channel.volume - parameter(byte), 0);
    channel.update_flags |= UPDATE_VOLUME;
}

void volume_up(Channel& channel, uint8_t byte) {
    channel.volume = std::min(channel.volume + parameter(byte), 64);
    channel.update_flags |= UPDATE_VOLUME;
}

// Panning. The slides leave the stored panning unclamped; the voice update clamps its result.

void set_panning(Channel& channel, uint8_t byte) {
    channel.panning = parameter(byte) * 16;
    channel.update_flags |= UPDATE_PANNING;
}

void panning_left(Channel& channel, uint8_t byte) {
    channel.panning = slide_unbounded(channel.panning, -parameter(byte));
    channel.update_flags |= UPDATE_PANNING;
}

void panning_right(Channel& channel, uint8_t byte) {
    channel.panning = slide_unbounded(channel.panning, parameter(byte));
    channel.update_flags |= UPDATE_PANNING;
}

// Pitch.

void set_vibrato_speed(Channel& channel, uint8_t byte) {
    channel.vibrato_speed = static_cast<uint8_t>(parameter(byte));
}

void set_vibrato_depth(Channel& channel, uint8_t byte) {
    channel.vibrato_depth = static_cast<uint8_t>(parameter(byte));
}

void vibrato(Channel& channel, uint8_t byte) {
    set_vibrato_depth(channel, byte);
    channel_vibrato(channel);
    channel_advance_vibrato(channel);
}

// Tone portamento from the volume column keeps the frequency update of the row tick.
void tone_porta_target(Channel& channel, uint8_t byte) {
    if (parameter(byte) != 0) channel.porta_speed = static_cast<uint8_t>(parameter(byte) * 16);
    channel.porta_target = channel.note_period;
    channel.update_flags &= ~UPDATE_TRIGGER;
}

void tone_porta(Channel& channel, uint8_t /*byte*/) {
    channel_tone_porta(channel);
}

} // namespace

// The slides (6, 7, D, E) act on the row tick as on the later ticks; the fine volume slides
// (8, 9) on the row tick only (VolumeColumn.EachCommandOnTheRowTickAndTheTickAfter pins both).
const VolumeColumnActions VOLUME_COLUMN_TABLE[16] = {
    {nullptr, nullptr, "nothing"},
    {set_volume, nullptr, "set volume 0-15"},
    {set_volume, nullptr, "set volume 16-31"},
    {set_volume, nullptr, "set volume 32-47"},
    {set_volume, nullptr, "set volume 48-63"},
    {set_volume, nullptr, "set volume 64"},
    {volume_down, volume_down, "volume slide down"},
    {volume_up, volume_up, "volume slide up"},
    {volume_down, nullptr, "fine volume slide down"},
    {volume_up, nullptr, "fine volume slide up"},
    {set_vibrato_speed, nullptr, "vibrato speed"},
    {set_vibrato_depth, vibrato, "vibrato"},
    {set_panning, nullptr, "set panning"},
    {panning_left, panning_left, "panning slide left"},
    {panning_right, panning_right, "panning slide right"},
    {tone_porta_target, tone_porta, "tone portamento"},
};

void channel_volume_column(Channel& channel, uint8_t byte) {
    VolumeColumnAction action = VOLUME_COLUMN_TABLE[byte >> 4].row;
    if (action) action(channel, byte);
}

void channel_volume_column_tick(Channel& channel, uint8_t byte) {
    VolumeColumnAction action = VOLUME_COLUMN_TABLE[byte >> 4].tick;
    if (action) action(channel, byte);
}
