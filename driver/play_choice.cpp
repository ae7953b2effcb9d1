// What the command line asks of a performance, as a player's options.
#include "driver/play_choice.h"

korvex_player_options play_options(const korvex_song* song, const PlayChoice& choice) {
    korvex_player_options options;
    korvex_player_options_default(song, &options);
    if (choice.seconds > 0) options.seconds = choice.seconds;
    if (choice.loop) options.loop = 1;
    return options;
}
