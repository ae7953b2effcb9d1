// Modules written as files, loaded and played through the block fill: the replay engine keeps
// its guarantees on every song the loader gives it, and the seeds that hold notes are heard.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "player/player.h"
#include "tests/support/module_loading.h"
#include "tests/support/replay_invariants.h"
#include "tests/support/seed_modules.h"

namespace {

constexpr int PLAYED_BLOCKS = 400; // eight seconds

} // namespace

TEST(LoadedModules, SeedModulesPlayThroughTheBlockFill) {
    auto player = std::make_unique<Player>();
    int16_t pcm[BLOCK_FRAMES * 2];
    for (const auto& [name, module] : seed_modules()) {
        std::string reason;
        SongPtr song = load_module(xm_write(module), &reason);
        ASSERT_TRUE(song) << name << ": " << reason;
        player_start(*player, *song);
        int sounding_blocks = 0;
        int last_order = 0;
        for (int b = 0; b < PLAYED_BLOCKS; ++b) {
            player_fill_block(*player, pcm);
            ASSERT_EQ(replay_invariant_fault(player->replay), "") << name << ", block " << b;
            if (std::any_of(std::begin(pcm), std::end(pcm), [](int16_t v) { return v != 0; }))
                sounding_blocks++;
            last_order = std::max(last_order, player->replay.order);
        }
        // The replay seeds hold notes from their first row on and end with a jump.
        if (name.rfind("replay_", 0) == 0) {
            EXPECT_GT(sounding_blocks, PLAYED_BLOCKS / 2) << name;
            EXPECT_EQ(last_order, 1) << name;
        }
    }
}
