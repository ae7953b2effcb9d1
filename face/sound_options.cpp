// The sound options' table and the readers of their values.
#include "face/sound_options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// At most nine digits keeps std::stoi below 999999999, inside int. The empty string is refused, so
// stoi never throws on text that passes.
bool all_digits(const std::string& text) {
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number from `low` to `high`, written as decimal digits.
bool read_whole(const std::string& text, int low, int high, int& value) {
    // Refuses signs and blanks, which std::stoi would otherwise accept.
    if (!all_digits(text)) return false;
    int number = std::stoi(text);
    // `value` is left as it was when the number is out of range.
    if (number < low || number > high) return false;
    value = number;
    return true;
}

// Decimal digits with at most one point, after an optional sign when `signed_value`; no
// hexadecimal, exponents or blanks.
bool decimal(const std::string& text, bool signed_value) {
    // Only the first character may be a sign, and only when `signed_value` is set.
    size_t start = signed_value && !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    bool digit = false;
    bool point = false;
    for (size_t i = start; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    // At least one digit is required, so "", "." and "-" are refused, while "5." and ".5" pass.
    return digit;
}

// A song time in seconds: above 0, at most a day.
bool read_seconds(const std::string& text, PlayChoice& choice) {
    if (!decimal(text, false)) return false;
    // The whole text is a plain decimal here. A long enough run of digits can still overflow to
    // infinity, which isfinite refuses, and "0" fails the test against 0.
    double value = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(value) || value <= 0.0 || value > MAX_SECONDS) return false;
    choice.seconds = value;
    return true;
}

bool read_rate(const std::string& text, PlayChoice& choice) {
    return read_whole(text, KORVEX_MIN_SAMPLE_RATE, KORVEX_MAX_SAMPLE_RATE, choice.rate);
}

bool read_interpolation(const std::string& text, PlayChoice& choice) {
    if (text == "none")
        choice.interpolation = KORVEX_INTERPOLATION_NONE;
    else if (text == "linear")
        choice.interpolation = KORVEX_INTERPOLATION_LINEAR;
    else if (text == "cubic")
        choice.interpolation = KORVEX_INTERPOLATION_CUBIC;
    else
        return false;
    return true;
}

bool read_gain(const std::string& text, PlayChoice& choice) {
    // The length is capped at 24 characters. The negated range test takes only values from the low
    // bound to the high bound inclusive.
    if (!decimal(text, true) || text.size() > 24) return false;
    double value = std::strtod(text.c_str(), nullptr);
    if (!(value >= KORVEX_MIN_GAIN_DB && value <= KORVEX_MAX_GAIN_DB)) return false;
    choice.gain_db = value;
    return true;
}

bool read_stereo(const std::string& text, PlayChoice& choice) {
    return read_whole(text, 0, 100, choice.stereo);
}

// Channels as trackers number them, 1 to 32: "2", "1,3", "1-4,7"; bit c for channel c + 1.
bool read_channels(const std::string& text, uint32_t& channels) {
    uint32_t found = 0;
    size_t start = 0;
    // `<=` reads the item after the last comma. A trailing comma or empty text makes an empty
    // item, which read_whole refuses.
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(start, end - start);
        size_t dash = item.find('-');
        int first = 0;
        // Without a dash, substr(0, npos) is the whole item, a single channel.
        if (!read_whole(item.substr(0, dash), 1, KORVEX_MAX_CHANNELS, first)) return false;
        int last = first;
        // The range's end must be at least its start, so "4-2" is refused. "1-4,7" sets bits 0 to
        // 3 and 6, giving 0x4F.
        if (dash != std::string::npos &&
            !read_whole(item.substr(dash + 1), first, KORVEX_MAX_CHANNELS, last))
            return false;
        for (int c = first; c <= last; ++c)
            found |= uint32_t{1} << (c - 1);
        start = end + 1;
    }
    // Written only on success, replacing any earlier list, so a second --mute replaces the first.
    channels = found;
    return true;
}

bool read_mute(const std::string& text, PlayChoice& choice) {
    return read_channels(text, choice.muted);
}

bool read_solo(const std::string& text, PlayChoice& choice) {
    return read_channels(text, choice.soloed);
}

const char* const CHANNELS_NEEDED = "channel numbers from 1 to 32, such as 2 or 1,3-5";

} // namespace

// Each row's `needs` ends the line that sound_option_missing builds. The two channel rows share
// one such text.
const SoundOption SOUND_OPTIONS[SOUND_OPTION_COUNT] = {
    {"--seconds", "N", "a number of seconds from above 0 to 86400",
     "stop after N seconds of song time (the embedded song: 120)", read_seconds},
    {"--rate", "HZ", "a rate from 8000 to 192000 Hz", "output rate, 8000 to 192000 (default 44100)",
     read_rate},
    {"--interpolation", "K", "none, linear or cubic",
     "none, linear (the default) or cubic (4-point)", read_interpolation},
    {"--gain", "DB", "a number of dB from -60 to 24",
     "volume in dB, -60 to 24 (default 0; --gain=-6 or --gain -6)", read_gain},
    {"--stereo", "PERCENT", "a percentage from 0 to 100",
     "stereo separation, 0 (mono) to 100 (the default)", read_stereo},
    {"--mute", "LIST", CHANNELS_NEEDED, "start with these channels muted: 2, 1,3 or 1-4,7",
     read_mute},
    {"--solo", "LIST", CHANNELS_NEEDED, "start with only these channels heard", read_solo},
};

// An exact name match, so "--rate=8000" finds nothing; the caller splits off the value first.
const SoundOption* sound_option_find(const std::string& name) {
    for (const SoundOption& option : SOUND_OPTIONS)
        if (name == option.name) return &option;
    return nullptr;
}

std::string sound_option_missing(const SoundOption& option) {
    return std::string("option ") + option.name + " needs " + option.needs;
}

std::string sound_option_read(const SoundOption& option, const std::string& text,
                              PlayChoice& choice) {
    // A refused value gives the same line as a missing one. Each reader assigns to `choice` only
    // on success, so a refused value leaves `choice` as it was.
    return option.read(text, choice) ? std::string() : sound_option_missing(option);
}
