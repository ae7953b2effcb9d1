// The block fill and offline rendering: ring geometry, tick lengths, where ticks fall in blocks,
// the song time and its records.
#include <gtest/gtest.h>

#include <vector>

#include "player/offline_render.h"
#include "player/ring_cursor.h"
#include "test_voices.h"

namespace {

TEST(Geometry, FollowsFromTheMixRate) {
    player_compute_geometry();
    EXPECT_EQ(engine.block_frames, 884);
    EXPECT_EQ(engine.ring_frames, 88400);
    EXPECT_EQ(engine.block_count, 100);
    EXPECT_EQ(engine.RAMP_FRAMES, 128);
    EXPECT_EQ(engine.inv_ramp, 0.0078125f);
    EXPECT_EQ(engine.inv_rate, 1.0f / 44100.0f);
    EXPECT_LT(engine.inv_rate, 1.0 / 44100.0); // slightly below, so 882 frames count 19 ms
}

TEST(RingCursor, FollowsTheDevicesByteCountAcrossLapsAndItsWrap) {
    const uint32_t ring = 88400 * 4;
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

TEST(TickLength, FollowsTheTempo) {
    player_compute_geometry();
    Song song = {};
    const std::pair<int, int> cases[] = {{120, 918}, {125, 882}, {32, 3445}, {255, 432}};
    for (auto [bpm, frames] : cases) {
        song_set_bpm(&song, bpm);
        EXPECT_EQ(song.bpm, bpm);
        EXPECT_EQ(song.samples_per_tick, frames) << bpm;
    }
    // The single-precision constants round so that every ordinary tempo gets 110250 / bpm.
    for (int bpm = 1; bpm <= 999; ++bpm) {
        song_set_bpm(&song, bpm);
        ASSERT_EQ(song.samples_per_tick, 110250 / bpm) << bpm;
    }
}

TEST(TickLength, ZeroTempoTicksAsSlowlyAsOne) {
    // A damaged module's tempo of 0 would divide by zero into an endless tick.
    Song song = {};
    song_set_bpm(&song, 0);
    EXPECT_EQ(song.bpm, 0);
    EXPECT_EQ(song.samples_per_tick, 110250);
}

// Each tick starts voice 0 afresh on a constant sample, 1000 on even ticks, 2000 on odd ones,
// at exactly unity gain, so the block's values show where every tick began.
TestSample level_1000;
TestSample level_2000;
std::vector<int32_t> tick_blocks; // write_block at each tick

void tick_alternating_levels(Song* song) {
    bool odd = tick_blocks.size() % 2 == 1;
    tick_blocks.push_back(engine.write_block);
    engine.voices[0] = playing_voice(odd ? &level_2000.sample : &level_1000.sample, 0, 0, 1, 0);
    settle_gains(engine.voices[0], 255, 255);
    song->row = 300 + static_cast<int>(tick_blocks.size()); // only the low byte is recorded
}

std::vector<RenderedBlock> rendered;
std::vector<int16_t> rendered_pcm;

bool keep_blocks(const RenderedBlock& block, void* user) {
    rendered.push_back(block);
    rendered_pcm.insert(rendered_pcm.end(), block.pcm, block.pcm + 2 * block.frames);
    size_t wanted = *static_cast<size_t*>(user);
    return rendered.size() < wanted;
}

class BlockFill : public ::testing::Test {
  protected:
    void SetUp() override {
        make_sample(level_1000, std::vector<int16_t>(16, 1000), LOOP_FORWARD, 0, 16);
        make_sample(level_2000, std::vector<int16_t>(16, 2000), LOOP_FORWARD, 0, 16);
        tick_blocks.clear();
        rendered.clear();
        rendered_pcm.clear();
    }
};

TEST_F(BlockFill, TicksInterleaveWithBlocks) {
    Song song = test_song(tick_alternating_levels, 120); // 918 frames per tick
    size_t wanted = 2;
    EXPECT_FALSE(render_offline(&song, 1000000, keep_blocks, &wanted)); // the sink ended it
    ASSERT_EQ(rendered.size(), 2u);

    // Block 0 holds the first tick's start; block 1 its last 34 frames and the next tick.
    EXPECT_EQ(tick_blocks, (std::vector<int32_t>{0, 1}));
    for (int frame = 0; frame < 884; ++frame)
        ASSERT_EQ(rendered_pcm[2 * frame], 1000) << frame;
    for (int frame = 884; frame < 884 + 34; ++frame)
        ASSERT_EQ(rendered_pcm[2 * frame], 1000) << frame;
    for (int frame = 884 + 34; frame < 2 * 884; ++frame) {
        ASSERT_EQ(rendered_pcm[2 * frame], 2000) << frame;
        ASSERT_EQ(rendered_pcm[2 * frame + 1], 2000) << frame;
    }

    // Block 0 is one piece of 884 frames (20 ms); block 1 pieces of 34 (0 ms) and 850 (19 ms).
    EXPECT_EQ(int32_t{rendered[0].record.time_ms}, 20);
    EXPECT_EQ(int32_t{rendered[1].record.time_ms}, 39);
    EXPECT_EQ(rendered[0].record.row, (301 & 0xFF));
    EXPECT_EQ(rendered[1].record.row, (302 & 0xFF));
    EXPECT_EQ(rendered[1].frames, 884);
}

int32_t blocks_counted;
int32_t last_time_ms;
int32_t time_before_last;

bool count_blocks(const RenderedBlock& block, void*) {
    ++blocks_counted;
    time_before_last = last_time_ms;
    last_time_ms = block.record.time_ms;
    return true;
}

void no_tick(Song*) {}

TEST_F(BlockFill, SongTimeRunsBehindAndEndsTheRenderAtItsLimit) {
    // 6280 blocks are 125.88 s of audio; the truncated pieces count 120 s only then.
    Song song = test_song(no_tick, 120);
    blocks_counted = 0;
    last_time_ms = 0;
    EXPECT_TRUE(render_offline(&song, 120000, count_blocks, nullptr));
    EXPECT_EQ(blocks_counted, 6280);
    EXPECT_GE(last_time_ms, 120000);
    EXPECT_LT(time_before_last, 120000);
    // The engine is left stopped.
    EXPECT_EQ(engine.current_song, nullptr);
    EXPECT_EQ(engine.position_records, nullptr);
    EXPECT_EQ(engine.write_block, 0);
}

TEST_F(BlockFill, RenderStartsTheSongAfresh) {
    Song song = test_song(tick_alternating_levels, 120);
    song.time_ms = 5000;
    song.tick_samples_left = 17;
    song.order = 3;
    song.row = 9;
    size_t wanted = 1;
    render_offline(&song, 1000000, keep_blocks, &wanted);
    EXPECT_EQ(tick_blocks, (std::vector<int32_t>{0})); // the first fill begins with a tick
    EXPECT_EQ(int32_t{rendered[0].record.time_ms}, 20);
    EXPECT_EQ(rendered[0].record.order, 0);
    EXPECT_EQ(song.speed, 6);
    EXPECT_EQ(song.next_row, -1);
    EXPECT_EQ(song.next_order, -1);
    EXPECT_EQ(song.global_volume, 64);
}

TEST_F(BlockFill, RenderRefusesANullSongOrSink) {
    Song song = test_song(no_tick);
    EXPECT_FALSE(render_offline(nullptr, 100, count_blocks, nullptr));
    EXPECT_FALSE(render_offline(&song, 100, nullptr, nullptr));
}

} // namespace
