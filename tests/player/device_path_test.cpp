// The real device path: what SDL's disk driver writes while the song plays is exactly what the
// offline render of the same song produces, refilled blocks of the second lap included.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "player/offline_render.h"
#include "test_voices.h"

namespace {

TestSample saw;
TestSample bounce;

// Four voices whose pitch and gains change every tick: forward and ping-pong loops, ramps
// started and cut short, notes handed from voice to voice.
void moving_chord(Song* song) {
    int tick = song->tick++;
    for (int i = 0; i < 4; ++i) {
        Voice& v = engine.voices[i];
        if (tick % 8 == 2 * i || v.sample == nullptr) {
            v.sample = i % 2 == 0 ? &saw.sample : &bounce.sample;
            v.position = 0;
            v.position_frac = 0;
            v.direction = DIRECTION_FORWARD;
            v.current_left = v.current_right = 0;
            v.ramp_remaining = 0;
        }
        uint64_t step = (uint64_t{1} << 32) * (3 + i) / 4 + uint64_t(tick % 5) * 123457;
        v.step = static_cast<uint32_t>(step >> 32);
        v.step_frac = static_cast<uint32_t>(step);
        v.target_left = (tick * 37 + i * 50) % 120;
        v.target_right = (tick * 53 + i * 20) % 120;
    }
}

std::vector<char> offline_bytes;

bool keep_bytes(const RenderedBlock& block, void*) {
    const char* bytes = reinterpret_cast<const char*>(block.pcm);
    offline_bytes.insert(offline_bytes.end(), bytes, bytes + block.frames * 4);
    return true;
}

TEST(DevicePath, DiskDriverWritesExactlyTheOfflineRender) {
    std::vector<int16_t> wave(700);
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = static_cast<int16_t>(static_cast<int>(i * 97 % 700) * 40 - 14000);
    make_sample(saw, wave, LOOP_FORWARD, 100, 600);
    make_sample(bounce, wave, LOOP_PINGPONG, 0, 350);

    std::string path = testing::TempDir() + "korvex_disk_" + std::to_string(getpid()) + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
    register_null_file_callbacks();
    Song song = test_song(moving_chord, 125);

    ASSERT_TRUE(player_start(&song)) << player_device_error();
    bool heard = false;
    for (int i = 0; i < 30000 && !heard; ++i) { // over a lap and a half of the ring
        heard = player_get_time_ms(&song) >= 3500;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(player_stop(&song));
    ASSERT_TRUE(heard);

    std::ifstream file(path, std::ios::binary);
    std::vector<char> played((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
    std::remove(path.c_str());

    offline_bytes.clear();
    ASSERT_TRUE(render_offline(&song, 6000, keep_bytes, nullptr));

    // The driver writes silence until the ring starts playing, and again once it is reset.
    const size_t probe = 4096;
    auto start = std::search(played.begin(), played.end(), offline_bytes.begin(),
                             offline_bytes.begin() + probe);
    ASSERT_NE(start, played.end()) << "the start of the song is not in the disk file";
    ASSERT_EQ((start - played.begin()) % 4, 0);
    auto [in_file, in_render] =
        std::mismatch(start, played.end(), offline_bytes.begin(), offline_bytes.end());
    size_t matched = static_cast<size_t>(in_render - offline_bytes.begin());
    EXPECT_GE(matched, 3u * 44100 * 4) << "the disk file and the render part within 3 s";
    EXPECT_TRUE(std::all_of(in_file, played.end(), [](char b) { return b == 0; }))
        << "after " << matched << " bytes the disk file holds sound the render does not";
}

} // namespace
