// What the command line asks of a performance, as a player's options and its muted channels.
#include "face/play_choice.h"

korvex_player_options play_options(const korvex_song* song, const PlayChoice& choice) {
    korvex_player_options options;
    korvex_player_options_default(song, &options);
    if (choice.seconds > 0) options.seconds = choice.seconds;
    if (choice.loop) options.loop = 1;
    options.sample_rate = choice.rate;
    options.interpolation = choice.interpolation;
    options.gain_db = choice.gain_db;
    options.stereo_separation = choice.stereo;
    return options;
}

uint32_t play_choice_muted(const PlayChoice& choice) {
    uint32_t muted = choice.muted;
    if (choice.soloed != 0) muted |= ~choice.soloed;
    return muted;
}

void play_mute_channels(korvex_player* player, uint32_t muted) {
    for (int c = 0; c < KORVEX_MAX_CHANNELS; ++c)
        if (muted >> c & 1) korvex_player_set_channel_mute(player, c, 1); // refused beyond the song
}
