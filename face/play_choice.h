// What the command line asks of a performance (--seconds, --loop, --rate, --interpolation,
// --gain, --stereo, --mute, --solo), turned into a player's options over the song's own
// defaults and the channels it starts with muted.
#pragma once

#include <cstdint>

#include "korvex/korvex.h"

struct PlayChoice {
    double seconds = 0;                              // --seconds N; 0 when not given
    bool loop = false;                               // --loop
    int rate = KORVEX_SAMPLE_RATE;                   // --rate HZ
    int interpolation = KORVEX_INTERPOLATION_LINEAR; // --interpolation none|linear|cubic
    double gain_db = 0;                              // --gain DB
    int stereo = 100;                                // --stereo PERCENT
    uint32_t muted = 0;                              // --mute LIST: bit c for channel c + 1
    uint32_t soloed = 0;                             // --solo LIST: likewise
};

// The song's default options with what `choice` gives in their place.
korvex_player_options play_options(const korvex_song* song, const PlayChoice& choice);

// The channels (bit c: channel c + 1) a performance starts with muted: those --mute names and,
// with --solo, every one it does not name.
uint32_t play_choice_muted(const PlayChoice& choice);

// Mutes the channels of `muted` that the player's song has.
void play_mute_channels(korvex_player* player, uint32_t muted);
