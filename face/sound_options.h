// The options that choose how a song sounds (--seconds, --rate, --interpolation, --gain,
// --stereo, --mute, --solo): one table of their names, the values they take and their help,
// read the same way by korvex's command line and by the web renderer.
#pragma once

#include <string>

#include "face/play_choice.h"

// The longest --seconds: a day of song time.
constexpr double MAX_SECONDS = 86400.0;

struct SoundOption {
    const char* name;       // "--rate"
    const char* value_name; // "HZ", as the usage names the value
    const char* needs;      // what the value must be, in the line that refuses one
    const char* usage;      // the usage text's lines, after the option and its value's name
    // Reads `text` into `choice`; false when the option does not take it.
    bool (*read)(const std::string& text, PlayChoice& choice);
};

constexpr int SOUND_OPTION_COUNT = 7;
extern const SoundOption SOUND_OPTIONS[SOUND_OPTION_COUNT];

// The row of option `name` ("--rate"); null for any other name.
const SoundOption* sound_option_find(const std::string& name);

// Reads `text` as the value of `option` into `choice`: an empty string when taken, otherwise
// the one line that says what the option needs.
std::string sound_option_read(const SoundOption& option, const std::string& text,
                              PlayChoice& choice);

// The line for an option given without its value.
std::string sound_option_missing(const SoundOption& option);
