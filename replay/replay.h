// One playback's replay state: where the song stands, its channels, the voices they drive and
// what effects changed for this playback alone. The song itself stays read-only.
#pragma once

#include <array>
#include <cstdint>

#include "replay/channel.h"
#include "module/song.h"
#include "replay/voice.h"

// A finetune that the set-finetune effect gave a sample during this playback: it holds for
// every later note of that sample, in any channel.
struct FinetuneOverride {
    bool set;
    int8_t value;
};

struct Replay {
    const Song* song;
    int global_volume;
    uint8_t global_volume_slide;
    int tick;
    int speed;
    int bpm;
    int samples_per_tick; // frames of output per tick at the current BPM
    // The output rate in Hz, which tick lengths and voice steps are counted in.
    int32_t mix_rate = MIX_RATE;
    int row;
    int order;
    int pattern_delay_ticks;
    int next_row;   // the row the next row tick plays; -1: the one after the current row
    int next_order; // likewise for the order position
    Channel channels[MAX_CHANNELS];
    Voice voices[VOICE_COUNT];
    // Indexed by instrument * MAX_INSTRUMENT_SAMPLES + sample slot.
    std::array<FinetuneOverride, MAX_INSTRUMENTS * MAX_INSTRUMENT_SAMPLES> finetunes;
};

// Sets `replay` up to play `song` from its start at `mix_rate` Hz: position, speed and tempo
// from the song's defaults, channels cleared and each bound to its own voice, voices idle.
void replay_start(Replay& replay, const Song& song, int32_t mix_rate = MIX_RATE);

// Sets the tempo and the tick length it gives at the output rate.
void replay_set_bpm(Replay& replay, int bpm);

// The finetune that the sample a channel selects plays with in this playback.
int replay_finetune(const Replay& replay, const ChannelSelection& selection);
// Gives the selected sample a finetune for the rest of this playback (nothing for no sample).
void replay_set_finetune(Replay& replay, const ChannelSelection& selection, int finetune);
