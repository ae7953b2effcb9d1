// What the replay engine keeps whatever song it plays: a position inside the order table, and
// voices the mixer can play. Checked after every tick by the replay tests and the fuzzer.
#pragma once

#include <algorithm>
#include <string>

#include "replay/replay.h"

// Empty while the engine keeps every guarantee; else the first one broken.
inline std::string replay_invariant_fault(const Replay& replay) {
    auto fault = [](const char* what, int number) { return std::string(what) + " " + std::to_string(number); };
    if (replay.order < 0 || replay.order >= ORDER_TABLE_SIZE) return fault("order", replay.order);
    if (replay.row < 0) return fault("row", replay.row);
    if (replay.global_volume < 0 || replay.global_volume > 64)
        return fault("global volume", replay.global_volume);
    int channels = std::clamp<int>(replay.song->channel_count, 0, MAX_CHANNELS);
    for (int c = 0; c < channels; ++c) {
        const Channel& channel = replay.channels[c];
        if (channel.voice != c && channel.voice != c + PARTNER_DISTANCE)
            return fault("channel off its voice pair", c);
        if (channel.volume_env.value < 0 || channel.volume_env.value > 64)
            return fault("volume envelope outside 0..64 on channel", c);
        if (channel.panning_env.value < 0 || channel.panning_env.value > 64)
            return fault("panning envelope outside 0..64 on channel", c);
    }
    for (int v = 0; v < MIXED_VOICE_COUNT; ++v) {
        const Voice& voice = replay.voices[v];
        if (voice.step >= 256) return fault("step of 256 frames or more on voice", v);
        if (voice.mix_pan < 0 || voice.mix_pan > 255)
            return fault("pan outside 0..255 on voice", v);
        if (voice.target_left < 0 || voice.target_right < 0)
            return fault("negative gain target on voice", v);
        if (voice.sample && voice.sample->length > 0 && voice.position > voice.sample->length)
            return fault("position beyond the sample on voice", v);
    }
    return {};
}
