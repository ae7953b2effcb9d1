// What the command line asks of a performance (--seconds, --loop), turned into a player's
// options over the song's own defaults.
#pragma once

#include "korvex/korvex.h"

struct PlayChoice {
    double seconds = 0; // --seconds N; 0 when not given
    bool loop = false;  // --loop
};

// The song's default options with what `choice` gives in their place.
korvex_player_options play_options(const korvex_song* song, const PlayChoice& choice);
