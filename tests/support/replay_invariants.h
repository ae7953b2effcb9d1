// What the replay engine keeps whatever song it plays: a position inside the order table, and
// voices the mixer can play. Checked after every tick by the replay tests and the fuzzer.
#pragma once

#include <algorithm>
#include <string>

#include "player/playback_engine.h"
#include "replay/song.h"

// Empty while the engine keeps every guarantee; else the first one broken.
inline std::string replay_invariant_fault(const Song& song) {
    auto fault = [](const char* what, int number) { return std::string(what) + " " + std::to_string(number); };
    if (song.order < 0 || song.order >= ORDER_TABLE_SIZE) return fault("order", song.order);
    if (song.row < 0) return fault("row", song.row);
    if (song.global_volume < 0 || song.global_volume > 64)
        return fault("global volume", song.global_volume);
    int channels = std::clamp<int>(song.channel_count, 0, MAX_CHANNELS);
    for (int c = 0; c < channels; ++c) {
        const Channel& channel = engine.channels[c];
        if (channel.voice != &engine.voices[c] &&
            channel.voice != &engine.voices[c + PARTNER_DISTANCE])
            return fault("channel off its voice pair", c);
        if (channel.venv_value < 0 || channel.venv_value > 64)
            return fault("volume envelope outside 0..64 on channel", c);
        if (channel.penv_value < 0 || channel.penv_value > 64)
            return fault("panning envelope outside 0..64 on channel", c);
    }
    for (int v = 0; v < MIXED_VOICE_COUNT; ++v) {
        const Voice& voice = engine.voices[v];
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
