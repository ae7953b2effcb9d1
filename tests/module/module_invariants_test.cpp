// Whatever a file holds, a load either fails with a reason or gives a song that keeps every
// guarantee the replay engine relies on: the seed modules, cut short at every byte and with
// single bytes changed.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/module_loading.h"
#include "tests/support/sanitized.h"
#include "tests/support/seed_modules.h"
#include "tests/support/song_invariants.h"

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

testing::AssertionResult same_patterns(const Pattern& a, const Pattern& b, int channels) {
    if (a.rows != b.rows)
        return testing::AssertionFailure() << a.rows << " and " << b.rows << " rows";
    for (int k = 0; k < a.rows * channels; ++k) {
        const Cell& x = a.cells[k];
        const Cell& y = b.cells[k];
        if (x.note != y.note || x.instrument != y.instrument || x.volume != y.volume ||
            x.effect != y.effect || x.param != y.param)
            return testing::AssertionFailure() << "cell " << k << " differs";
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult same_instruments(const Instrument& a, const Instrument& b) {
    if (a.sample_count != b.sample_count)
        return testing::AssertionFailure()
               << a.sample_count << " and " << b.sample_count << " samples";
    if (a.fadeout != b.fadeout) return testing::AssertionFailure() << "fade-out differs";
    for (uint32_t j = 0; j < a.sample_count; ++j) {
        const Sample& x = *a.samples[j];
        const Sample& y = *b.samples[j];
        if (x.length != y.length || x.loop_start != y.loop_start ||
            x.loop_length != y.loop_length || x.loop_type != y.loop_type)
            return testing::AssertionFailure() << "sample " << j << ": lengths or loop differ";
        if (x.length > 0 && !std::equal(x.data, x.data + x.length + 8, y.data))
            return testing::AssertionFailure() << "sample " << j << ": data differs";
    }
    return testing::AssertionSuccess();
}

} // namespace

// A file cut inside its header fails with a reason. Cut anywhere after, it loads: every
// pattern and instrument that lies wholly before the cut loads as in the whole file, the song
// keeps every guarantee, and the warning says where the file ends, unless it ends where an
// instrument would start.
TEST(ModuleInvariants, EveryCutOfASeedModuleLoadsWhatItHolds) {
    for (const auto& [name, module] : seed_modules()) {
        XmOffsets offsets;
        const std::vector<uint8_t> bytes = xm_write(module, &offsets);
        std::string whole_warning;
        SongPtr whole = load_module(bytes, nullptr, {}, &whole_warning);
        ASSERT_TRUE(whole) << name;
        const size_t header_end = 60 + module.header_size;
        // Where each pattern and instrument ends: where the next thing starts.
        std::vector<size_t> starts = offsets.patterns;
        starts.insert(starts.end(), offsets.instruments.begin(), offsets.instruments.end());
        starts.push_back(bytes.size());
        for (size_t size = 0; size < bytes.size(); size += SANITIZED_STEP) {
            const std::vector<uint8_t> cut = cut_to(bytes, size);
            std::string reason;
            std::string warning;
            SongPtr song = load_module(cut, &reason, {}, &warning);
            if (size < header_end) {
                EXPECT_FALSE(song) << name << " cut to " << size;
                EXPECT_FALSE(reason.empty()) << name << " cut to " << size;
                continue;
            }
            ASSERT_TRUE(song) << name << " cut to " << size << ": " << reason;
            EXPECT_TRUE(loads_soundly(cut)) << name << " cut to " << size;
            bool at_instrument =
                std::count(offsets.instruments.begin(), offsets.instruments.end(), size) > 0;
            // Only the first thing overlooked is told: an earlier one of the whole file's.
            bool says_it_ends = warning.rfind("file ends inside ", 0) == 0;
            bool earlier = !warning.empty() && warning == whole_warning;
            EXPECT_TRUE(at_instrument ? !says_it_ends : says_it_ends || earlier)
                << name << " cut to " << size << ": " << warning;
            EXPECT_EQ(warning.find('\n'), std::string::npos);
            for (size_t p = 0; p < offsets.patterns.size(); ++p) {
                if (starts[p + 1] > size || static_cast<int>(p) >= whole->pattern_count) continue;
                EXPECT_TRUE(
                    same_patterns(song->patterns[p], whole->patterns[p], whole->channel_count))
                    << name << " cut to " << size << ", pattern " << p;
            }
            for (size_t i = 0; i < offsets.instruments.size(); ++i) {
                if (starts[offsets.patterns.size() + i + 1] > size) continue;
                EXPECT_TRUE(same_instruments(song->instruments[i], whole->instruments[i]))
                    << name << " cut to " << size << ", instrument " << i;
            }
        }
    }
}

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
        size_t pass = 0;
        for (uint8_t value : {0x00, 0x01, 0x61, 0x80, 0xFF}) {
            for (size_t k = 17 + pass++ % SANITIZED_STEP; k < bytes.size(); k += SANITIZED_STEP) {
                std::vector<uint8_t> changed = bytes;
                changed[k] = value;
                EXPECT_TRUE(loads_soundly(changed))
                    << name << ", byte " << k << " = " << int{value};
            }
        }
    }
}

// A MOD cut before its signature (the original: before its last pattern's end) is nothing
// known; cut anywhere after, it loads what it holds with one warning. Changing any one byte never breaks a guarantee.
TEST(ModuleInvariants, EveryCutAndEveryChangedByteOfAModSeedLoadsSoundly) {
    for (const auto& [name, module] : mod_seed_modules()) {
        const std::vector<uint8_t> bytes = mod_write(module);
        ASSERT_TRUE(load_module(bytes)) << name;
        // The 15-sample original is known by its header and all its patterns.
        const size_t known_from =
            module.signature.empty() ? 600 + module.patterns.size() * 64 * 4 * 4 : 1084;
        for (size_t size = 0; size < bytes.size(); size += SANITIZED_STEP) {
            const std::vector<uint8_t> cut = cut_to(bytes, size);
            std::string reason;
            std::string warning;
            SongPtr song = load_module(cut, &reason, {}, &warning);
            EXPECT_EQ(bool(song), size >= known_from) << name << " cut to " << size << reason;
            EXPECT_TRUE(loads_soundly(cut)) << name << " cut to " << size;
            if (song) {
                EXPECT_EQ(warning.rfind("file ends inside ", 0), 0u)
                    << name << " cut to " << size << ": " << warning;
            }
        }
        size_t pass = 0;
        for (uint8_t value : {0x00, 0x01, 0x61, 0x80, 0xFF}) {
            for (size_t k = pass++ % SANITIZED_STEP; k < bytes.size(); k += SANITIZED_STEP) {
                std::vector<uint8_t> changed = bytes;
                changed[k] = value;
                EXPECT_TRUE(loads_soundly(changed))
                    << name << ", byte " << k << " = " << int{value};
            }
        }
    }
}
