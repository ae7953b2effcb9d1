// The live engine on SDL's drivers: starting and stopping, the position of the block being
// heard, and the real device path, whose bytes are exactly what a player renders offline.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "live/live_engine.h"
#include "live/ring_cursor.h"

namespace {

// Waits for `condition`, giving up after a generous while (a stuck engine fails the test
// instead of hanging it).
template <class Condition> bool eventually(Condition condition) {
    for (int i = 0; i < 20000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

const korvex_song* builtin_song() {
    static korvex_song* song = korvex_song_load_builtin(nullptr, nullptr, 0);
    return song;
}

class LiveEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_NE(builtin_song(), nullptr);
        player = korvex_player_create(builtin_song());
    }
    void TearDown() override {
        live_stop(*engine);
        korvex_player_free(player);
    }
    std::unique_ptr<LiveEngine> engine = std::make_unique<LiveEngine>();
    korvex_player* player = nullptr;
};

TEST(RingCursor, FollowsTheDevicesByteCountAcrossLapsAndItsWrap) {
    const uint32_t ring = LIVE_RING_FRAMES * 4;
    struct Step {
        uint32_t bytes_played;
        uint32_t offset;
    };
    // From the start, then a count near 2^32 reached by many laps, then the wrap: the offset
    // moves by exactly the bytes played (bytes_played % ring would jump back at the wrap).
    const uint32_t near_wrap = 0xFFFFF000u;
    const Step steps[] = {
        {4096, 4096},
        {ring + 8192, 8192},
        {near_wrap, near_wrap % ring},
        {near_wrap + 4096, (near_wrap % ring + 4096) % ring},
        {4096, (near_wrap % ring + 8192) % ring},
        {12288, (near_wrap % ring + 16384) % ring},
    };
    RingCursor cursor = {0, 0};
    for (const Step& step : steps) {
        ring_cursor_advance(cursor, step.bytes_played, ring);
        EXPECT_EQ(cursor.offset, step.offset) << step.bytes_played;
    }
}

TEST_F(LiveEngineTest, PositionIsZeroBeforeAnyStartAndStopIsSafeWhenNothingPlays) {
    LivePosition heard = live_position(*engine);
    EXPECT_EQ(heard.at.order, 0);
    EXPECT_EQ(heard.at.row, 0);
    EXPECT_EQ(heard.at.time_ms, 0u);
    EXPECT_EQ(heard.frames, 0u);
    live_stop(*engine);
    EXPECT_EQ(engine->thread_finished.load(), 1);
    EXPECT_EQ(live_position(*engine).frames, 0u);
}

TEST_F(LiveEngineTest, DeviceThatCannotOpenFailsTheStartWithSdlsReason) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_FALSE(live_start(*engine, player));
    EXPECT_STRNE(live_device_error(*engine), "");
    // Half started: zero records, nothing plays, the status shows the start.
    EXPECT_FALSE(thread_joinable(engine->thread));
    EXPECT_EQ(live_position(*engine).at.time_ms, 0u);
    EXPECT_EQ(live_position(*engine).frames, 0u);
    live_stop(*engine);
    EXPECT_EQ(engine->ring, nullptr);
    EXPECT_FALSE(audio_device_is_open(engine->device));
}

TEST_F(LiveEngineTest, PlaysStopsAndStartsAgainWhileThePositionIsRead) {
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_TRUE(live_start(*engine, player)) << live_device_error(*engine);
        EXPECT_STREQ(live_device_error(*engine), "");
        // The block being played moves on, and with it the song time and the frames played
        // through it.
        int64_t start_ms = -1;
        LivePosition heard{};
        ASSERT_TRUE(eventually([&] {
            heard = live_position(*engine);
            if (start_ms < 0) start_ms = heard.at.time_ms;
            return heard.at.time_ms >= start_ms + 300;
        }));
        // One record, one block: its song time is what an uninterrupted player reports after
        // the frames the record says were read through that block's end.
        EXPECT_EQ(heard.frames % KORVEX_BLOCK_FRAMES, 0u);
        korvex_player* offline = korvex_player_create(builtin_song());
        korvex_player_seek_frames(offline, heard.frames);
        korvex_position expected;
        korvex_player_position(offline, &expected);
        korvex_player_free(offline);
        EXPECT_EQ(heard.at.time_ms, expected.time_ms);
        EXPECT_EQ(heard.at.row, expected.row);
        live_stop(*engine);
        EXPECT_EQ(engine->thread_finished.load(), 1);
        EXPECT_FALSE(thread_joinable(engine->thread));
        EXPECT_EQ(engine->ring, nullptr);
        EXPECT_FALSE(audio_device_is_open(engine->device));
        EXPECT_EQ(live_position(*engine).at.time_ms, 0u);
    }
}

TEST_F(LiveEngineTest, StopRightAfterStartWaitsForTheThread) {
    // The stop comes as soon as the start returns, when the thread has just started the device.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(live_start(*engine, player));
        live_stop(*engine);
        EXPECT_EQ(engine->thread_finished.load(), 1);
        EXPECT_FALSE(thread_joinable(engine->thread));
    }
}

TEST_F(LiveEngineTest, DiskDriverWritesExactlyWhatAPlayerRendersOffline) {
    std::string path = testing::TempDir() + "korvex_disk_" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    ASSERT_TRUE(live_start(*engine, player)) << live_device_error(*engine);
    // Over a lap and a half of the ring, so that refilled blocks are heard too.
    bool heard = eventually([&] { return live_position(*engine).frames >= 3 * 44100 + 22050; });
    live_stop(*engine);
    ASSERT_TRUE(heard);

    std::ifstream file(path, std::ios::binary);
    std::vector<char> played((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
    std::remove(path.c_str());

    korvex_player* offline = korvex_player_create(builtin_song());
    std::vector<int16_t> pcm(2 * 44100 * 6);
    korvex_player_read(offline, pcm.data(), pcm.size() / 2);
    korvex_player_free(offline);
    const char* rendered = reinterpret_cast<const char*>(pcm.data());
    size_t rendered_bytes = pcm.size() * 2;

    // The driver writes silence until the ring starts playing, and again once it is reset; the
    // song starts with silence too, so the first sound is where the two are lined up.
    auto first_sound =
        std::find_if(rendered, rendered + rendered_bytes, [](char b) { return b != 0; });
    size_t lead = static_cast<size_t>(first_sound - rendered) & ~size_t{3};
    const size_t probe = 4096;
    auto start =
        std::search(played.begin(), played.end(), rendered + lead, rendered + lead + probe);
    ASSERT_NE(start, played.end()) << "the first sound of the song is not in the disk file";
    ASSERT_EQ((start - played.begin()) % 4, 0);
    auto [in_file, in_render] =
        std::mismatch(start, played.end(), rendered + lead, rendered + rendered_bytes);
    size_t matched = static_cast<size_t>(in_render - rendered);
    EXPECT_GE(matched, 3u * 44100 * 4) << "the disk file and the render part within 3 s";
    EXPECT_TRUE(std::all_of(in_file, played.end(), [](char b) { return b == 0; }))
        << "after " << matched << " bytes the disk file holds sound the render does not";
}

TEST_F(LiveEngineTest, SeekGoesOnInTheOpenDeviceFromTheBlockAfterTheOneHeard) {
    std::string path = testing::TempDir() + "korvex_seek_" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    ASSERT_TRUE(live_start(*engine, player)) << live_device_error(*engine);
    AudioOutput* device = engine->device.output;
    ASSERT_TRUE(eventually([&] { return live_position(*engine).frames >= 22050; }));
    // Two quick seeks: the second replaces the first if the thread has not taken it yet.
    const uint64_t target = 30 * 44100;
    live_seek(*engine, 12 * 44100);
    live_seek(*engine, target);
    bool heard = eventually([&] { return live_position(*engine).frames >= target + 44100; });
    // The device was never closed: the same output, and one disk file holds both places.
    EXPECT_EQ(engine->device.output, device);
    live_stop(*engine);
    ASSERT_TRUE(heard);

    std::ifstream file(path, std::ios::binary);
    std::vector<char> played((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
    std::remove(path.c_str());

    auto render = [](uint64_t from, size_t frames) {
        korvex_player* offline = korvex_player_create(builtin_song());
        korvex_player_seek_frames(offline, from);
        std::vector<char> pcm(frames * 4);
        korvex_player_read(offline, reinterpret_cast<int16_t*>(pcm.data()), frames);
        korvex_player_free(offline);
        return pcm;
    };
    std::vector<char> start = render(0, 3 * 44100);
    std::vector<char> after = render(target, 44100);

    // One file: the song's first sound, and later the song from the seek's frame on.
    size_t lead = static_cast<size_t>(
                      std::find_if(start.begin(), start.end(), [](char b) { return b != 0; }) -
                      start.begin()) &
                  ~size_t{3};
    auto begin = std::search(played.begin(), played.end(), start.begin() + lead,
                             start.begin() + lead + 4096);
    ASSERT_NE(begin, played.end()) << "the first sound of the song is not in the disk file";
    auto sought = std::search(begin, played.end(), after.begin(), after.begin() + 4096);
    ASSERT_NE(sought, played.end()) << "the song from the seek's frame is not in the disk file";
    size_t half = after.size() / 2;
    ASSERT_GE(static_cast<size_t>(played.end() - sought), half);
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + static_cast<long>(half), sought))
        << "the song from the seek's frame plays on as rendered";
}

// A player's sound with the controls changed at frames of the performance, as pairs of the
// frame (a block boundary) and the muted channels and gain from there on.
struct ControlChange {
    uint64_t frame;
    uint32_t muted;
    double gain_db;
};

std::vector<char> render_with_changes(const std::vector<ControlChange>& changes, size_t frames) {
    korvex_player* offline = korvex_player_create(builtin_song());
    std::vector<char> pcm(frames * 4);
    auto* out = reinterpret_cast<int16_t*>(pcm.data());
    uint64_t done = 0;
    for (const ControlChange& change : changes) {
        korvex_player_read(offline, out + 2 * done, change.frame - done);
        done = change.frame;
        for (int c = 0; c < KORVEX_MAX_CHANNELS; ++c)
            korvex_player_set_channel_mute(offline, c, static_cast<int>(change.muted >> c & 1));
        korvex_player_set_gain(offline, change.gain_db);
    }
    korvex_player_read(offline, out + 2 * done, frames - done);
    korvex_player_free(offline);
    return pcm;
}

// Volume, mute and solo, each changed once a second has played and changed back a second
// later: the disk driver's PCM must be exactly a player's whose controls changed at a block
// boundary no sooner than the block after the one heard when the change was asked for, and
// within 100 ms of audio of it (the ring ahead holds two seconds).
TEST_F(LiveEngineTest, ControlsAreHeardFromTheBlockAfterTheOneHeard) {
    korvex_song_info info;
    korvex_song_get_info(builtin_song(), &info);
    uint32_t all = info.channels >= 32 ? ~uint32_t{0} : (uint32_t{1} << info.channels) - 1;
    struct Case {
        const char* name;
        uint32_t muted;
        double gain_db;
    };
    const Case cases[] = {
        {"volume", 0, -6.0}, {"mute", 1u << 2, 0.0}, {"solo", all & ~(1u << 1), 0.0}};
    const uint64_t bound = 44100 / 10; // 100 ms of audio
    const int32_t block = korvex_player_block_frames(player);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path =
            testing::TempDir() + "korvex_controls_" + std::to_string(getpid()) + ".raw";
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
        korvex_player_free(player);
        player = korvex_player_create(builtin_song());
        // The player's own controls first (the built-in song loops), as the program does.
        live_set_controls(*engine, 0, 0.0, true);
        ASSERT_TRUE(live_start_following(*engine, player)) << live_device_error(*engine);
        uint64_t asked[2];
        ASSERT_TRUE(eventually([&] { return live_position(*engine).frames >= 44100; }));
        asked[0] = live_position(*engine).frames;
        live_set_controls(*engine, c.muted, c.gain_db, true);
        ASSERT_TRUE(eventually([&] { return live_position(*engine).frames >= 2 * 44100; }));
        asked[1] = live_position(*engine).frames;
        live_set_controls(*engine, 0, 0.0, true);
        bool heard = eventually([&] { return live_position(*engine).frames >= 3 * 44100 + 22050; });
        live_stop(*engine);
        ASSERT_TRUE(heard);
        std::ifstream file(path, std::ios::binary);
        std::vector<char> played((std::istreambuf_iterator<char>(file)),
                                 std::istreambuf_iterator<char>());
        std::remove(path.c_str());

        const size_t frames = 3 * 44100;
        std::vector<char> plain = render_with_changes({}, frames);
        size_t lead = static_cast<size_t>(
                          std::find_if(plain.begin(), plain.end(), [](char b) { return b != 0; }) -
                          plain.begin()) &
                      ~size_t{3};
        auto begin = std::search(played.begin(), played.end(), plain.begin() + lead,
                                 plain.begin() + lead + 4096);
        ASSERT_NE(begin, played.end()) << "the first sound of the song is not in the disk file";
        // The file's bytes from the render's frame 0 on.
        auto file_at = [&](uint64_t frame) { return begin - lead + 4 * frame; };
        ASSERT_GE(begin - played.begin(), static_cast<long>(lead));

        // Each change at the first block boundary, from the one after the block heard when it
        // was asked for, at which the file is exactly the player's sound up to the next change.
        std::vector<ControlChange> found;
        const ControlChange wanted[2] = {{0, c.muted, c.gain_db}, {0, 0, 0.0}};
        for (int k = 0; k < 2; ++k) {
            uint64_t upto = k == 0 ? asked[1] : frames;
            ASSERT_LE(file_at(upto), played.end());
            bool matched = false;
            for (uint64_t at = asked[k]; at <= asked[k] + bound && !matched; at += block) {
                std::vector<ControlChange> trial = found;
                trial.push_back({at, wanted[k].muted, wanted[k].gain_db});
                std::vector<char> sound = render_with_changes(trial, frames);
                if (!std::equal(sound.begin() + lead, sound.begin() + 4 * upto, file_at(0) + lead))
                    continue;
                // The change must be heard: the sound differs from the unchanged one after it.
                std::vector<ControlChange> before = found;
                std::vector<char> unchanged = render_with_changes(before, frames);
                EXPECT_FALSE(std::equal(sound.begin() + 4 * at, sound.begin() + 4 * upto,
                                        unchanged.begin() + 4 * at))
                    << "change " << k << " is not heard in this stretch of the song";
                found = trial;
                matched = true;
            }
            EXPECT_TRUE(matched) << "change " << k << ", asked for at frame " << asked[k]
                                 << ", is not heard within " << bound << " frames";
            if (!matched) break;
        }
    }
}

} // namespace
