// The block fill: tick lengths, where ticks fall in blocks, the song time and the position each
// block leaves, and a fresh start of a playback.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "player/player.h"
#include "tests/replay/replay_fixture.h"

namespace {

TEST(Geometry, BlocksAndRampsFollowFromTheMixRate) {
    EXPECT_EQ(BLOCK_FRAMES, 884);
    EXPECT_EQ(RAMP_FRAMES, 128);
}

TEST(TickLength, FollowsTheTempo) {
    auto replay = std::make_unique<Replay>();
    const std::pair<int, int> cases[] = {{120, 918}, {125, 882}, {32, 3445}, {255, 432}};
    for (auto [bpm, frames] : cases) {
        replay_set_bpm(*replay, bpm);
        EXPECT_EQ(replay->bpm, bpm);
        EXPECT_EQ(replay->samples_per_tick, frames) << bpm;
    }
    // The single-precision constants round so that every ordinary tempo gets 110250 / bpm.
    for (int bpm = 1; bpm <= 999; ++bpm) {
        replay_set_bpm(*replay, bpm);
        ASSERT_EQ(replay->samples_per_tick, 110250 / bpm) << bpm;
    }
    // A damaged module's tempo of 0 would divide by zero into an endless tick.
    replay_set_bpm(*replay, 0);
    EXPECT_EQ(replay->bpm, 0);
    EXPECT_EQ(replay->samples_per_tick, 110250);
}

// One channel at speed 1 and 120 BPM: a row every tick of 918 frames. Row 1 starts a note on a
// constant sample, so the first sounding frame shows where the second tick fell.
struct OneNoteSong {
    TestSong t{1};
    OneNoteSong() {
        SampleSpec spec;
        spec.length = 16;
        spec.loop_length = 16;
        spec.loop_type = LOOP_FORWARD;
        t.instrument(spec);
        std::fill_n(t.sample(1).data, 16 + 8, int16_t{1000});
        t.pattern({"--- .. .. ...", "C-4 01 .. ..."}, 64);
        t.start(1, 120);
    }
};

TEST(BlockFill, TicksInterleaveWithBlocks) {
    OneNoteSong song;
    auto player = std::make_unique<Player>();
    player_start(*player, song.t.song);
    std::vector<int16_t> pcm(2 * BLOCK_FRAMES);

    // Block 0 is one piece of 884 frames (20 ms) with the first tick at its start.
    korvex_position first = player_fill_block(*player, pcm.data());
    EXPECT_TRUE(std::all_of(pcm.begin(), pcm.end(), [](int16_t v) { return v == 0; }));
    EXPECT_EQ(first.order, 0);
    EXPECT_EQ(first.row, 0);
    EXPECT_EQ(first.time_ms, 20u);
    EXPECT_FALSE(first.ended);

    // Block 1 holds the first tick's last 34 frames (0 ms) and the second tick (850 frames,
    // 19 ms), whose note ramps in from silence: its first frame still has gain 0.
    korvex_position second = player_fill_block(*player, pcm.data());
    for (int frame = 0; frame <= 34; ++frame)
        ASSERT_EQ(pcm[2 * frame], 0) << frame;
    EXPECT_NE(pcm[2 * 35], 0);
    EXPECT_EQ(second.row, 1);
    EXPECT_EQ(second.time_ms, 39u);
}

TEST(BlockFill, SongTimeRunsBehind) {
    // 6280 blocks are 125.88 s of audio; the truncated pieces count 120 s only then.
    OneNoteSong song;
    auto player = std::make_unique<Player>();
    player_start(*player, song.t.song);
    std::vector<int16_t> pcm(2 * BLOCK_FRAMES);
    int32_t before_last = 0;
    int32_t last = 0;
    for (int block = 0; block < 6280; ++block) {
        before_last = last;
        last = player_fill_block(*player, pcm.data()).time_ms;
    }
    EXPECT_GE(last, 120000);
    EXPECT_LT(before_last, 120000);
}

TEST(BlockFill, TheBlockThatReachesTheEndSaysSo) {
    // 64 rows of one tick each, then the song would wrap to its start: 64 * 918 frames.
    OneNoteSong song;
    auto player = std::make_unique<Player>();
    player_start(*player, song.t.song);
    std::vector<int16_t> pcm(2 * BLOCK_FRAMES);
    int first_ended = -1;
    for (int block = 0; block < 80 && first_ended < 0; ++block)
        if (player_fill_block(*player, pcm.data()).ended) first_ended = block;
    EXPECT_EQ(first_ended, 64 * 918 / BLOCK_FRAMES);
}

TEST(BlockFill, ALoopingPerformanceEndsAtItsLimitAlone) {
    OneNoteSong song;
    auto player = std::make_unique<Player>();
    player_start(*player, song.t.song, performance_rules(2.0, true));
    std::vector<int16_t> pcm(2 * BLOCK_FRAMES);
    korvex_position at{};
    int blocks = 0;
    // Past the song's end (block 66) it plays on; the first block at 2001 ms or more is its last.
    while (!at.ended && blocks < 1000) {
        at = player_fill_block(*player, pcm.data());
        blocks++;
        if (blocks == 70) {
            EXPECT_FALSE(at.ended);
        }
    }
    EXPECT_GE(at.time_ms, 2001u);
    EXPECT_LT(at.time_ms, 2001u + 20);
    EXPECT_GT(blocks, 70);
}

// At 65535 BPM every tick is one frame, and every piece between ticks counts 0 ms: the song
// clock stands still. A looping performance with a limit of song time would never end; the
// blocks are still counted, and a limit of blocks ends it.
TEST(BlockFill, ABlockLimitEndsAPerformanceWhoseSongClockStandsStill) {
    OneNoteSong song;
    song.t.start(1, 65535);
    auto player = std::make_unique<Player>();
    PerformanceRules rules = performance_rules(1.0, true);
    rules.limit_blocks = 30;
    player_start(*player, song.t.song, rules);
    std::vector<int16_t> pcm(2 * BLOCK_FRAMES);
    korvex_position at{};
    int blocks = 0;
    while (!at.ended && blocks < 1000) {
        at = player_skip_block(*player);
        blocks++;
    }
    EXPECT_EQ(at.time_ms, 0u);
    EXPECT_EQ(blocks, 30);
    EXPECT_EQ(player->blocks, 30);
    // A fresh start counts from 0 again.
    player_start(*player, song.t.song, rules);
    EXPECT_EQ(player->blocks, 0);
    EXPECT_FALSE(player_fill_block(*player, pcm.data()).ended);
    EXPECT_EQ(player->blocks, 1);
}

TEST(BlockFill, AStartBeginsThePlaybackAfresh) {
    OneNoteSong song;
    auto player = std::make_unique<Player>();
    std::vector<int16_t> first(2 * BLOCK_FRAMES * 4);
    std::vector<int16_t> again(first.size());
    player_start(*player, song.t.song);
    for (int block = 0; block < 4; ++block)
        player_fill_block(*player, first.data() + 2 * BLOCK_FRAMES * block);
    for (int block = 0; block < 100; ++block)
        player_fill_block(*player, again.data());
    player_start(*player, song.t.song);
    korvex_position at{};
    for (int block = 0; block < 4; ++block)
        at = player_fill_block(*player, again.data() + 2 * BLOCK_FRAMES * block);
    EXPECT_EQ(first, again);
    // 20 ms, then 19 ms for each block cut in two by a tick: 0 + 19, 1 + 18, 2 + 17.
    EXPECT_EQ(at.time_ms, 77u);
    EXPECT_EQ(at.row, 3);
}

} // namespace
