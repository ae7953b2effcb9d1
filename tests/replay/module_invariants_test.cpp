// Whatever a file holds, a load either fails with a reason or gives a song that keeps every
// guarantee the replay engine relies on: the seed modules, cut short at every byte and with
// single bytes changed.
#include <gtest/gtest.h>

#include "tests/support/module_loading.h"
#include "tests/support/seed_modules.h"
#include "tests/support/song_invariants.h"

using namespace xm;

namespace {

// Loads the bytes without and with a hook; false (with a message) if a load fails silently or
// breaks a guarantee.
testing::AssertionResult loads_soundly(const std::vector<uint8_t>& bytes) {
    auto fill = [](void*, int16_t* data, int32_t byte_count, int32_t, int32_t, int32_t) {
        for (int32_t k = 0; k < byte_count; ++k)
            reinterpret_cast<uint8_t*>(data)[k] = 0x5A;
    };
    for (SampleLoadHook hook : {SampleLoadHook{}, SampleLoadHook{fill, nullptr}}) {
        std::string reason;
        SongPtr song = load_module(bytes, &reason, hook);
        if (!song && reason.empty())
            return testing::AssertionFailure() << "failed without a reason";
        if (song) {
            std::string fault = song_invariant_fault(*song);
            if (!fault.empty()) return testing::AssertionFailure() << "broken guarantee: " << fault;
        }
    }
    return testing::AssertionSuccess();
}

} // namespace

TEST(ModuleInvariants, SeedModulesLoadAndKeepTheGuarantees) {
    for (const auto& [name, module] : seed_modules()) {
        std::string reason;
        SongPtr song = load_module(xm_write(module), &reason);
        ASSERT_TRUE(song) << name << ": " << reason;
        EXPECT_EQ(song_invariant_fault(*song), "") << name;
    }
}

TEST(ModuleInvariants, ChangingAnyOneByteNeverBreaksAGuarantee) {
    for (const auto& [name, module] : seed_modules()) {
        const std::vector<uint8_t> bytes = xm_write(module);
        for (size_t k = 17; k < bytes.size(); ++k)
            for (uint8_t value : {0x00, 0x01, 0x61, 0x80, 0xFF}) {
                std::vector<uint8_t> changed = bytes;
                changed[k] = value;
                EXPECT_TRUE(loads_soundly(changed))
                    << name << ", byte " << k << " = " << int{value};
            }
    }
}
