// korvex --info: what a module says about itself, as text.
#include "driver/module_info.h"

#include <algorithm>

#include "driver/player_status.h"
#include "driver/printable.h"

std::string module_info_text(const std::string& path, const korvex_song* song) {
    korvex_song_info info;
    korvex_song_get_info(song, &info);
    auto line = [](const char* name, const std::string& value) {
        // The label is the name plus a colon, padded to 14 characters. For example, "file:" (5
        // characters) grows to 14. "instrument 12:" is already 14 characters and grows to 15, so
        // its value still follows a space.
        std::string padded = std::string(name) + ":";
        // Aligned at column 14, and a space after the name when it is longer.
        padded.resize(std::max<size_t>(14, padded.size() + 1), ' ');
        return padded + printable(value) + "\n";
    };
    std::string text = line("file", path);
    text += line("format", korvex_song_format(song));
    text += line("title", info.title);
    // A MOD file names no tracker.
    if (info.tracker[0] != '\0') text += line("tracker", info.tracker);
    text += line("channels", std::to_string(info.channels));
    text += line("orders", std::to_string(info.orders));
    text += line("patterns", std::to_string(info.patterns));
    text += line("instruments", std::to_string(info.instruments));
    text += line("samples", std::to_string(info.samples));
    text += line("frequencies", info.linear_frequencies ? "linear" : "Amiga");
    text += line("speed", std::to_string(info.default_speed));
    text += line("BPM", std::to_string(info.default_bpm));
    // The length is measured with the song's own default settings, not with any play options, and
    // is shown through player_time_text.
    text += line("length", player_time_text(korvex_song_length_frames(song)));
    // Each instrument with its samples' names and lengths in frames.
    for (int i = 1; i <= info.instruments; ++i) {
        // Instruments are numbered from 1 up to info.instruments. One that cannot be read gets no
        // line, so the shown numbers may have gaps.
        korvex_instrument_info instrument;
        if (korvex_song_instrument(song, i, &instrument) != KORVEX_OK) continue;
        text += line(("instrument " + std::to_string(i)).c_str(), instrument.name);
        // Samples are queried from index 0 but listed from 1.
        for (int k = 0; k < instrument.samples; ++k) {
            korvex_sample_info sample;
            if (korvex_song_sample(song, i, k, &sample) != KORVEX_OK) continue;
            // A sample named "kick" with 1200 frames and loop 1 reads "kick, 1200 frames, loop".
            // An unnamed one reads "1200 frames". Loop values other than 1 and 2 add nothing.
            std::string what = std::string(sample.name) + (sample.name[0] != '\0' ? ", " : "") +
                               std::to_string(sample.length) + " frames" +
                               (sample.loop == 1   ? ", loop"
                                : sample.loop == 2 ? ", ping-pong loop"
                                                   : "");
            text += line(("  sample " + std::to_string(k + 1)).c_str(), what);
        }
    }
    return text;
}
