// Starting a playback's replay state, its tempo and its per-sample finetunes.
#include "replay/replay.h"

#include <algorithm>

void replay_set_bpm(Replay& replay, int bpm) {
    replay.bpm = bpm;
    // A BPM of 0 (a damaged module) would make the tick endless; it ticks as slowly as BPM 1.
    int tempo = std::max(bpm, 1);
    // 0.4f and 0.001f are single-precision constants, widened; evaluated left to right.
    replay.samples_per_tick = static_cast<int>(1000.0 / (tempo * static_cast<double>(0.4f)) *
                                               replay.mix_rate * static_cast<double>(0.001f));
}

void replay_start(Replay& replay, const Song& song, int32_t mix_rate) {
    replay.song = &song;
    replay.mix_rate = mix_rate;
    for (int i = 0; i < VOICE_COUNT; ++i) {
        replay.voices[i] = Voice{};
        replay.voices[i].index = i;
        replay.voices[i].step = 1;
    }
    for (int i = 0; i < MAX_CHANNELS; ++i) {
        replay.channels[i] = Channel{};
        replay.channels[i].voice = i;
        if (song.panning_by_channel) {
            replay.channels[i].own_panning = true;
            replay.channels[i].panning = song.channel_panning[i];
        }
    }
    replay.global_volume = song.default_global_volume;
    replay.global_volume_slide = 0;
    replay.next_order = -1;
    replay.next_row = -1;
    replay.speed = song.default_speed;
    replay.row = 0;
    replay.order = 0;
    replay.tick = 0;
    replay.pattern_delay_ticks = 0;
    replay_set_bpm(replay, song.default_bpm);
    replay.finetunes.fill({});
}

int replay_finetune(const Replay& replay, const ChannelSelection& selection) {
    if (selection.sample_key >= 0 && replay.finetunes[selection.sample_key].set)
        return replay.finetunes[selection.sample_key].value;
    return selection.sample->finetune;
}

void replay_set_finetune(Replay& replay, const ChannelSelection& selection, int finetune) {
    if (selection.sample_key < 0) return;
    replay.finetunes[selection.sample_key] = {true, static_cast<int8_t>(finetune)};
}
