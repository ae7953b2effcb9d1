// Modules written as files, loaded and played through the block fill: the replay engine keeps
// its guarantees on every song the loader gives it, and the seeds that hold notes are heard.
#include <gtest/gtest.h>

#include <algorithm>

#include "player/playback_engine.h"
#include "tests/support/module_loading.h"
#include "tests/support/replay_invariants.h"
#include "tests/support/seed_modules.h"

namespace {

constexpr int PLAYED_BLOCKS = 400; // eight seconds

bool block_is_silent(int block) {
    const int16_t* pcm =
        engine.output_buffer + static_cast<size_t>(block) * engine.block_frames * 2;
    return std::all_of(pcm, pcm + engine.block_frames * 2, [](int16_t v) { return v == 0; });
}

} // namespace

TEST(LoadedModules, SeedModulesPlayThroughTheBlockFill) {
    for (const auto& [name, module] : xm::seed_modules()) {
        std::string reason;
        SongPtr song = load_module(xm::xm_write(module), &reason);
        ASSERT_TRUE(song) << name << ": " << reason;
        player_prepare(song.get());
        player_allocate_ring();
        int sounding_blocks = 0;
        int last_order = 0;
        for (int b = 0; b < PLAYED_BLOCKS; ++b) {
            int block = engine.write_block;
            player_fill_block();
            ASSERT_EQ(replay_invariant_fault(*song), "") << name << ", block " << b;
            if (!block_is_silent(block)) sounding_blocks++;
            last_order = std::max(last_order, song->order);
        }
        // The replay seeds hold notes from their first row on and end with a jump.
        if (name.rfind("replay_", 0) == 0) {
            EXPECT_GT(sounding_blocks, PLAYED_BLOCKS / 2) << name;
            EXPECT_EQ(last_order, 1) << name;
        }
    }
}
