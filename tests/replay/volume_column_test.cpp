// The volume column's two halves per command, on one channel: what the row-tick action changes,
// then what the action of a later tick changes after it.
#include <gtest/gtest.h>

#include <string>

#include "replay/volume_column.h"

namespace {

// The fields the volume column may change that differ between `before` and `after`, as
// "name value" in a fixed order, then the update flags set (+) and cleared (-).
std::string changes(const Channel& before, const Channel& after) {
    std::string text;
    auto note = [&](const std::string& change) {
        if (!text.empty()) text += ", ";
        text += change;
    };
    auto field = [&](const char* name, int was, int is) {
        if (was != is) note(std::string(name) + " " + std::to_string(is));
    };
    field("volume", before.volume, after.volume);
    field("panning", before.panning, after.panning);
    field("period", before.period, after.period);
    field("period_delta", before.period_delta, after.period_delta);
    field("vibrato_speed", before.vibrato_speed, after.vibrato_speed);
    field("vibrato_depth", before.vibrato_depth, after.vibrato_depth);
    field("vibrato_pos", before.vibrato_pos, after.vibrato_pos);
    field("porta_speed", before.porta_speed, after.porta_speed);
    field("porta_target", before.porta_target, after.porta_target);
    const struct {
        uint8_t bit;
        const char* name;
    } flags[] = {{UPDATE_FREQUENCY, "frequency"},
                 {UPDATE_VOLUME, "volume"},
                 {UPDATE_PANNING, "panning"},
                 {UPDATE_TRIGGER, "trigger"}};
    for (const auto& flag : flags) {
        bool was = before.update_flags & flag.bit;
        bool is = after.update_flags & flag.bit;
        if (was != is) note(std::string(is ? "+" : "-") + flag.name);
    }
    return text;
}

// A channel on a note at period 1000 whose note's own period is 1200, at volume 60, centre
// panning, vibrato speed 4 at position 8 (sine), portamento speed 2, its note just triggered.
Channel playing_channel() {
    Channel channel{};
    channel.volume = 60;
    channel.panning = 128;
    channel.period = 1000;
    channel.note_period = 1200;
    channel.vibrato_speed = 4;
    channel.vibrato_pos = 8;
    channel.porta_speed = 2;
    channel.update_flags = UPDATE_TRIGGER;
    return channel;
}

TEST(VolumeColumn, EachCommandOnTheRowTickAndTheTickAfter) {
    struct Case {
        uint8_t byte;
        const char* row;
        const char* tick;
    } cases[] = {
        {0x05, "", ""},
        {0x10, "volume 0, +volume", ""},
        {0x4F, "volume 63, +volume", ""},
        {0x50, "volume 64, +volume", ""},
        {0x5F, "", ""}, // above 64: nothing
        {0x65, "volume 55, +volume", "volume 50, +volume"},
        {0x75, "volume 64, +volume", "+volume"}, // clamped at 64
        {0x85, "volume 55, +volume", ""},
        {0x95, "volume 64, +volume", ""},
        {0xA7, "vibrato_speed 7", ""},
        {0xB5, "vibrato_depth 5", "period_delta -28, vibrato_pos 12, +frequency"},
        {0xC4, "panning 64, +panning", ""},
        {0xD4, "panning 124, +panning", "panning 120, +panning"},
        {0xE4, "panning 132, +panning", "panning 136, +panning"},
        // The target is the note's own period; the row keeps the frequency update, not the
        // trigger.
        {0xF3, "porta_speed 48, porta_target 1200, -trigger", "period 1192, +frequency"},
        {0xF0, "porta_target 1200, -trigger", "period 1008, +frequency"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume column 0x" << std::hex << int(c.byte));
        Channel start = playing_channel();
        Channel row = start;
        channel_volume_column(row, c.byte);
        EXPECT_EQ(changes(start, row), c.row);
        // The tick starts with no update flags, as the tick effects clear them.
        row.update_flags = 0;
        Channel tick = row;
        channel_volume_column_tick(tick, c.byte);
        EXPECT_EQ(changes(row, tick), c.tick);
    }
}

} // namespace
