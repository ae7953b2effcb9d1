// The module player's header and status line.
#include "driver/player_status.h"

#include <cstdio>

// Hundredths are frames times 100 over rate, cut, not rounded, and a rate of 0 or less counts as
// 1. For example, 1,000,000 frames at 48000 give 2083 hundredths: "0:20.83".
std::string player_time_text(uint64_t frames, int rate) {
    char text[40];
    unsigned long long hundredths = frames * 100 / static_cast<uint64_t>(rate > 0 ? rate : 1);
    std::snprintf(text, sizeof text, "%llu:%02llu.%02llu", hundredths / 6000, hundredths / 100 % 60,
                  hundredths % 100);
    return text;
}

std::string player_header_text(const std::string& name, int number, int count,
                               const korvex_song_info& info, uint64_t length_frames, int rate) {
    char place[32] = "";
    // The " (2/3)" place is shown only when more than one module is playing.
    if (count > 1) std::snprintf(place, sizeof place, " (%d/%d)", number, count);
    char title[32] = "(no title)";
    if (info.title[0] != '\0') std::snprintf(title, sizeof title, "\"%s\"", info.title);
    char details[96];
    std::snprintf(details, sizeof details, "%s, %d channels, %s", title, info.channels,
                  player_time_text(length_frames, rate).c_str());
    std::string text = "Playing ";
    text.append(name).append(place).append("\n  ").append(details).append("\n");
    return text;
}

std::string player_status_text(const korvex_position& at, const PlayerStatus& status) {
    char text[160];
    std::snprintf(text, sizeof text, "ord %2d/%d  row %2d  pat %2d   %s / %s  spd %d bpm %d",
                  at.order, status.orders, at.row, at.pattern,
                  player_time_text(status.frames, status.rate).c_str(),
                  player_time_text(status.length_frames, status.rate).c_str(), at.speed, at.bpm);
    std::string line = text;
    // %+g always shows a sign, giving "  vol +3 dB" or "  vol -4 dB". A gain of exactly 0 adds
    // nothing.
    if (status.gain_db != 0) {
        std::snprintf(text, sizeof text, "  vol %+g dB", status.gain_db);
        line += text;
    }
    if (status.muted != 0) {
        line += "  mute ";
        line += player_channel_list(status.muted);
    }
    if (status.loop) line += "  loop";
    if (status.paused) line += "  paused";
    return line;
}

std::string player_channel_list(uint32_t channels) {
    std::string list;
    // Each set bit starts a run, which is stretched over the set bits after it. Bits 1, 4, 5 and 6
    // give "2,5-7".
    for (int c = 0; c < 32; ++c) {
        if (!(channels >> c & 1)) continue;
        int last = c;
        while (last + 1 < 32 && (channels >> (last + 1) & 1))
            last++;
        if (!list.empty()) list += ",";
        list += std::to_string(c + 1);
        if (last > c) {
            list += '-';
            list += std::to_string(last + 1);
        }
        // The loop goes on past the run's end, so each channel is listed once.
        c = last;
    }
    return list;
}

std::string player_instrument_list(const korvex_song* song) {
    korvex_song_info info;
    if (!korvex_song_get_info(song, &info)) return "";
    std::string text;
    // Instruments are numbered from 1 and samples from 0. An instrument or sample the song cannot
    // describe is skipped rather than ending the list.
    for (int i = 1; i <= info.instruments; ++i) {
        korvex_instrument_info instrument;
        if (korvex_song_instrument(song, i, &instrument) != KORVEX_OK) continue;
        char line[80];
        std::snprintf(line, sizeof line, "%3d  %-22s", i, instrument.name);
        text += line;
        for (int k = 0; k < instrument.samples; ++k) {
            korvex_sample_info sample;
            if (korvex_song_sample(song, i, k, &sample) != KORVEX_OK) continue;
            std::snprintf(line, sizeof line, "%s%s (%u)", k == 0 ? "  " : ", ",
                          sample.name[0] != '\0' ? sample.name : "-",
                          static_cast<unsigned>(sample.length));
            text += line;
        }
        // Names come from the file: no trailing spaces, whatever they hold.
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        text += "\n";
    }
    return text;
}

std::string player_keys_text() {
    return "keys: space pause, left/right seek 10 s, n/p next/previous module, +/- volume,\n"
           "      1..0 mute channel 1..10, shifted (! @ # $ % ^ & * ( )) solo it,\n"
           "      i instruments, l loop on/off, h or ? these keys, q or Escape quit\n";
}

// For example, a width of 80 leaves 79 characters, and a width of 1 or less leaves nothing.
std::string player_fit_width(const std::string& text, int width) {
    size_t room = width > 1 ? static_cast<size_t>(width - 1) : 0;
    return text.size() <= room ? text : text.substr(0, room);
}
