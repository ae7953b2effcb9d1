// Starting and stopping playback on the sound device (SDL's silent dummy driver), the getters,
// and the hand-over between the main thread and the output thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "test_voices.h"

namespace {

// Waits for `condition`, giving up after a generous while (a stuck player fails the test
// instead of hanging it).
template <class Condition> bool eventually(Condition condition) {
    for (int i = 0; i < 20000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

class PlayerControl : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        register_null_file_callbacks();
    }
    void TearDown() override {
        Song any = {};
        player_stop(&any);
    }
};

void no_tick(Song*) {}

TEST_F(PlayerControl, GettersReadZeroBeforeAnyStartAndForANullSong) {
    Song song = test_song(no_tick);
    EXPECT_EQ(player_get_order(&song), 0);
    EXPECT_EQ(player_get_row(&song), 0);
    EXPECT_EQ(player_get_time_ms(&song), 0);
    EXPECT_EQ(player_get_order(nullptr), 0);
    EXPECT_EQ(player_get_row(nullptr), 0);
    EXPECT_EQ(player_get_time_ms(nullptr), 0);
}

TEST_F(PlayerControl, StopWhenNothingPlaysOnlyRaisesTheFlagAndClearsTheIndices) {
    Song song = test_song(no_tick);
    engine.stop_requested = 0;
    engine.write_block = 7;
    engine.play_block = 5;
    engine.voices[3].position = 1234;
    engine.channels[2].volume = 40;
    EXPECT_TRUE(player_stop(&song));
    EXPECT_EQ(engine.stop_requested.load(), 1);
    EXPECT_EQ(engine.write_block, 0);
    EXPECT_EQ(engine.play_block.load(), 0);
    EXPECT_EQ(engine.voices[3].position, 1234u);
    EXPECT_EQ(engine.channels[2].volume, 40);
    EXPECT_EQ(engine.thread_finished.load(), 1);
    EXPECT_FALSE(player_stop(nullptr));
}

TEST_F(PlayerControl, StartRefusesANullSongOrMissingCallbacks) {
    EXPECT_FALSE(player_start(nullptr));
    Song song = test_song(no_tick);
    song.time_ms = 4321;
    player_set_file_callbacks(null_open_stream, null_close_stream, nullptr, null_seek_stream,
                              null_tell_stream);
    EXPECT_FALSE(player_start(&song));
    EXPECT_EQ(song.time_ms, 4321); // nothing was touched
    EXPECT_EQ(engine.current_song, nullptr);
}

TEST_F(PlayerControl, DeviceThatCannotOpenFailsTheStartWithSdlsReason) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Song song = test_song(no_tick);
    EXPECT_FALSE(player_start(&song));
    EXPECT_STRNE(player_device_error(), "");
    // Half started: the song and its zero records are set, nothing plays.
    EXPECT_EQ(engine.current_song, &song);
    EXPECT_FALSE(engine.thread.joinable());
    EXPECT_EQ(player_get_time_ms(&song), 0);
    EXPECT_EQ(player_get_row(&song), 0);
    EXPECT_TRUE(player_stop(&song));
    EXPECT_EQ(engine.current_song, nullptr);
    EXPECT_EQ(engine.position_records, nullptr);
}

// Each tick moves the song on by one row, so the records show progress.
void row_per_tick(Song* song) {
    song->row = (song->row + 1) % 64;
}

TEST_F(PlayerControl, PlaysStopsAndStartsAgainWhileTheGettersAreRead) {
    Song song = test_song(row_per_tick, 125);
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_TRUE(player_start(&song)) << player_device_error();
        EXPECT_STREQ(player_device_error(), "");
        // The block being played moves on, and with it the song time that the getters show;
        // never the time of a block that the device has not reached (song time runs behind
        // the audio, so it stays within the block being played).
        ASSERT_TRUE(eventually([&] {
            PositionRecord record = player_get_position(&song);
            player_get_order(&song);
            player_get_row(&song);
            double played_ms = audio_device_bytes_played(engine.device) / 4 / 44.1;
            EXPECT_LE(int32_t{record.time_ms}, played_ms + 21);
            return record.time_ms >= 300;
        }));
        EXPECT_TRUE(player_stop(&song));
        EXPECT_EQ(engine.thread_finished.load(), 1);
        EXPECT_FALSE(engine.thread.joinable());
        EXPECT_EQ(engine.current_song, nullptr);
        EXPECT_EQ(engine.mix_buffer, nullptr);
        EXPECT_EQ(engine.output_buffer, nullptr);
        EXPECT_FALSE(audio_device_is_open(engine.device));
        EXPECT_EQ(player_get_time_ms(&song), 0);
    }
}

TEST_F(PlayerControl, StopRightAfterStartWaitsForTheThread) {
    // The thread may not have begun when the stop comes.
    Song song = test_song(row_per_tick, 125);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(player_start(&song));
        EXPECT_TRUE(player_stop(&song));
        EXPECT_EQ(engine.thread_finished.load(), 1);
        EXPECT_FALSE(engine.thread.joinable());
    }
}

// Which thread called the tick handler, and in which phase of the test.
struct TickCall {
    int thread_label;
    int phase;
};
std::mutex calls_mutex;
std::vector<TickCall> calls;
std::atomic<int> next_label{1};
std::atomic<int> phase{0};
std::atomic<int> inside_handler{0};
std::atomic<bool> overlapped{false};
thread_local int thread_label = 0;

void logging_tick(Song*) {
    if (inside_handler.fetch_add(1) != 0) overlapped = true;
    if (thread_label == 0) thread_label = next_label++;
    {
        std::lock_guard<std::mutex> lock(calls_mutex);
        calls.push_back({thread_label, phase.load()});
    }
    inside_handler.fetch_sub(1);
}

// The label of a thread other than this one that ticked in `in_phase`, or 0.
int output_thread_label(int in_phase, int main_label) {
    std::lock_guard<std::mutex> lock(calls_mutex);
    for (const TickCall& call : calls)
        if (call.phase == in_phase && call.thread_label != main_label) return call.thread_label;
    return 0;
}

TEST_F(PlayerControl, StartAfterStartEndsTheFirstPlaybackCompletely) {
    Song song = test_song(logging_tick, 125);
    phase = 1;
    ASSERT_TRUE(player_start(&song)); // the pre-fill ticks on this thread
    int main_label = thread_label;
    ASSERT_NE(main_label, 0);
    int first_output = 0;
    ASSERT_TRUE(eventually([&] { return (first_output = output_thread_label(1, main_label)); }));

    phase = 2;
    ASSERT_TRUE(player_start(&song));
    int second_output = 0;
    ASSERT_TRUE(eventually([&] { return (second_output = output_thread_label(2, main_label)); }));
    phase = 3;
    EXPECT_TRUE(player_stop(&song));

    EXPECT_FALSE(overlapped); // never two threads in the replay at once
    EXPECT_NE(second_output, first_output);
    // From the second pre-fill on, only the new output thread ticks.
    std::lock_guard<std::mutex> lock(calls_mutex);
    bool prefilled_again = false;
    for (const TickCall& call : calls) {
        if (call.phase == 2 && call.thread_label == main_label) prefilled_again = true;
        if (prefilled_again) {
            EXPECT_NE(call.thread_label, first_output);
        }
    }
    EXPECT_TRUE(prefilled_again);
}

} // namespace
