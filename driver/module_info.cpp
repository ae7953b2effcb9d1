// korvex --info: what a module says about itself, as text.
#include "driver/module_info.h"

#include "driver/player_status.h"
#include "driver/printable.h"

std::string module_info_text(const std::string& path, const korvex_song* song) {
    korvex_song_info info;
    korvex_song_get_info(song, &info);
    auto line = [](const char* name, const std::string& value) {
        std::string padded = std::string(name) + ":";
        padded.resize(14, ' ');
        return padded + printable(value) + "\n";
    };
    std::string text = line("file", path);
    text += line("format", korvex_song_format(song));
    text += line("title", info.title);
    text += line("tracker", info.tracker);
    text += line("channels", std::to_string(info.channels));
    text += line("orders", std::to_string(info.orders));
    text += line("patterns", std::to_string(info.patterns));
    text += line("instruments", std::to_string(info.instruments));
    text += line("samples", std::to_string(info.samples));
    text += line("frequencies", info.linear_frequencies ? "linear" : "Amiga");
    text += line("speed", std::to_string(info.default_speed));
    text += line("BPM", std::to_string(info.default_bpm));
    text += line("length", player_time_text(korvex_song_length_frames(song)));
    return text;
}
