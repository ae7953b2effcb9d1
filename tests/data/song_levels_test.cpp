// The song as the program renders it: never at full scale, loud where it is meant to be loud,
// and silent before the program stops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "korvex/korvex.h"

namespace {

constexpr int32_t SONG_LIMIT_MS = 120000;
constexpr int64_t FRAMES_PER_ROW = 6 * 918; // speed 6 at 120 BPM
constexpr int64_t ROWS_PER_BAR = 16;

// The whole performance as `korvex --render` writes it: interleaved stereo 16-bit values.
const std::vector<int16_t>& performance() {
    static std::vector<int16_t> pcm;
    if (!pcm.empty()) return pcm;
    korvex_song* song = korvex_song_load_builtin(nullptr, nullptr, 0);
    EXPECT_NE(song, nullptr);
    if (!song) return pcm;
    // Block by block up to and including the first that reaches the limit.
    korvex_player* player = korvex_player_create(song);
    korvex_position at{};
    while (at.time_ms < SONG_LIMIT_MS) {
        size_t end = pcm.size();
        pcm.resize(end + 2 * KORVEX_BLOCK_FRAMES);
        korvex_player_read(player, pcm.data() + end, KORVEX_BLOCK_FRAMES);
        korvex_player_position(player, &at);
    }
    korvex_player_free(player);
    korvex_song_free(song);
    return pcm;
}

// RMS level in dBFS of the stereo frames from `first` (inclusive) to `last` (exclusive).
double rms_dbfs(const std::vector<int16_t>& pcm, int64_t first, int64_t last) {
    double sum = 0.0;
    for (int64_t i = first * 2; i < last * 2; ++i)
        sum += double(pcm[i]) * pcm[i];
    double rms = std::sqrt(sum / double((last - first) * 2)) / 32768.0;
    return 20.0 * std::log10(rms + 1e-12);
}

TEST(SongLevels, NoSampleReachesFullScale) {
    const std::vector<int16_t>& pcm = performance();
    ASSERT_FALSE(pcm.empty());
    for (size_t i = 0; i < pcm.size(); ++i) {
        ASSERT_LT(pcm[i], 32767) << "frame " << i / 2;
        ASSERT_GT(pcm[i], -32768) << "frame " << i / 2;
    }
}

TEST(SongLevels, TheLoudSectionsLieBetweenMinus20AndMinus10Dbfs) {
    const std::vector<int16_t>& pcm = performance();
    struct Section {
        const char* name;
        int first_bar; // counted from 1, inclusive
        int last_bar;
    } sections[] = {{"main part", 17, 32}, {"return", 41, 56}};
    for (const Section& s : sections) {
        int64_t first = (s.first_bar - 1) * ROWS_PER_BAR * FRAMES_PER_ROW;
        int64_t last = s.last_bar * ROWS_PER_BAR * FRAMES_PER_ROW;
        ASSERT_LE(last * 2, static_cast<int64_t>(pcm.size())) << s.name;
        double level = rms_dbfs(pcm, first, last);
        EXPECT_GE(level, -20.0) << s.name;
        EXPECT_LE(level, -10.0) << s.name;
    }
}

TEST(SongLevels, TheMusicHasFadedOutBeforeTheProgramStops) {
    const std::vector<int16_t>& pcm = performance();
    int64_t frames = static_cast<int64_t>(pcm.size() / 2);
    ASSERT_GT(frames, 3 * 44100);
    // The last two seconds are silent, and the second before them is already very quiet.
    EXPECT_LT(rms_dbfs(pcm, frames - 2 * 44100, frames), -90.0);
    EXPECT_LT(rms_dbfs(pcm, frames - 3 * 44100, frames - 2 * 44100), -40.0);
}

} // namespace
