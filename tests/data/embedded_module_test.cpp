// The embedded module and the full one: the score composed now; the embedded module is of the
// shape the program expects and carries only the recipe (silence where the hook fills a
// sample), while the full module holds in its sample data exactly what the hook puts there from
// the rendered slots; with the hook, the two load as one song.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/embedded_module.h"
#include "synth/rendered_samples.h"
#include "synth/embedded_render_program.h"
#include "synth/render_program.h"
#include "tests/support/module_loading.h"

namespace {

std::vector<uint8_t> embedded_bytes() {
    return std::vector<uint8_t>(embedded_module, embedded_module + embedded_module_size);
}

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The module with the rendered sounds, which the build leaves beside the program.
std::vector<uint8_t> full_bytes() {
    std::vector<uint8_t> bytes = read_bytes(KORVEX_FULL_MODULE);
    EXPECT_FALSE(bytes.empty()) << KORVEX_FULL_MODULE;
    return bytes;
}

uint32_t u32_at(const std::vector<uint8_t>& bytes, size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

TEST(EmbeddedModule, ComposingTheScoreAgainGivesTheBuiltBytes) {
    std::string out = testing::TempDir() + "korvex_again.xm";
    std::string recipe = testing::TempDir() + "korvex_again_recipe.xm";
    std::string command = std::string(KORVEX_COMPOSE) + " " + KORVEX_SCORE + " --program " +
                          KORVEX_PROGRAM + " --xm " + out + " --recipe-xm " + recipe;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<uint8_t> again = read_bytes(recipe);
    ASSERT_EQ(again.size(), static_cast<size_t>(embedded_module_size));
    EXPECT_TRUE(again == embedded_bytes());
    EXPECT_TRUE(read_bytes(out) == full_bytes());
    std::remove(out.c_str());
    std::remove(recipe.c_str());
}

// The recipe differs from the full module only in the sample data, and holds none of it: every
// byte that differs is a stored zero, and every sample the hook fills is silent.
TEST(EmbeddedModule, TheRecipeIsTheFullModuleWithoutItsSounds) {
    std::vector<uint8_t> recipe = embedded_bytes();
    std::vector<uint8_t> full = full_bytes();
    ASSERT_EQ(recipe.size(), full.size());
    size_t differing = 0;
    for (size_t i = 0; i < recipe.size(); ++i) {
        if (recipe[i] == full[i]) continue;
        ++differing;
        ASSERT_EQ(recipe[i], 0) << "byte " << i;
    }
    EXPECT_GT(differing, full.size() / 2) << "the sounds are most of the full module";
    std::string reason;
    SongPtr song = load_module(recipe, &reason);
    ASSERT_NE(song, nullptr) << reason;
    for (int i = 0; i < song->instrument_count; ++i) {
        const Sample& sample = *song->instruments[i].samples[0];
        EXPECT_EQ(std::count(sample.data, sample.data + sample.length, 0),
                  static_cast<long>(sample.length))
            << "instrument " << i;
    }
}

// Records the resolution the file stores each sample with.
std::vector<int32_t> stored_bits;
void record_bits(void*, int16_t*, int32_t, int32_t bits, int32_t, int32_t) {
    stored_bits.push_back(bits);
}

TEST(EmbeddedModule, HasTheShapeTheProgramExpects) {
    std::vector<uint8_t> bytes = embedded_bytes();
    ASSERT_GT(bytes.size(), 64u);
    EXPECT_EQ(u32_at(bytes, 60), 276u); // header size
    stored_bits.clear();
    std::string reason;
    SongPtr song = load_module(bytes, &reason, {record_bits, nullptr});
    ASSERT_NE(song, nullptr) << reason;
    EXPECT_EQ(song->song_length, 31);
    EXPECT_EQ(song->restart_position, 0);
    EXPECT_EQ(song->channel_count, 32);
    EXPECT_EQ(song->pattern_count, 12);
    EXPECT_EQ(song->used_pattern_count, 12);
    EXPECT_EQ(song->flags & SONG_LINEAR_FREQUENCIES, SONG_LINEAR_FREQUENCIES);
    EXPECT_EQ(song->default_speed, 6);
    EXPECT_EQ(song->default_bpm, 120);
    ASSERT_EQ(song->instrument_count, 6);
    EXPECT_EQ(stored_bits, std::vector<int32_t>(6, 16));

    struct Expected {
        uint32_t length; // 0: at most 88199
        uint8_t loop_type;
    } expected[6] = {{88199, LOOP_NONE}, {83789, LOOP_NONE}, {0, LOOP_NONE},
                     {0, LOOP_FORWARD},  {0, LOOP_FORWARD},  {0, LOOP_FORWARD}};
    for (int i = 0; i < 6; ++i) {
        const Instrument& instrument = song->instruments[i];
        ASSERT_EQ(instrument.sample_count, 1u) << i;
        const Sample& sample = *instrument.samples[0];
        if (expected[i].length != 0) {
            EXPECT_EQ(sample.length, expected[i].length) << i;
        }
        EXPECT_GT(sample.length, 0u) << i;
        EXPECT_LE(sample.length, 88199u) << i;
        EXPECT_EQ(sample.loop_type, expected[i].loop_type) << i;
    }
}

// Each sample of the full module, read from the file without the hook, equals what the hook
// makes of a fresh render.
TEST(EmbeddedModule, FullModuleSamplesAreTheRenderedSlotsAsTheHookConvertsThem) {
    RenderSlots slots;
    render_program_run(embedded_render_program(), slots, nullptr);
    std::string reason;
    SongPtr song = load_module(full_bytes(), &reason);
    ASSERT_NE(song, nullptr) << reason;
    for (int i = 0; i < song->instrument_count; ++i) {
        const Sample& sample = *song->instruments[i].samples[0];
        std::vector<int16_t> hooked(sample.length + 8, 0);
        ASSERT_TRUE(
            rendered_sample_fill(embedded_program_data(), slots, hooked.data(),
                                 static_cast<int32_t>(sample.length * 2), i));
        std::vector<int16_t> stored(sample.data, sample.data + sample.length);
        hooked.resize(sample.length);
        EXPECT_TRUE(stored == hooked) << "instrument " << i;
        // A silent sample would pass the comparison with a silent render.
        EXPECT_NE(std::count(stored.begin(), stored.end(), 0), static_cast<long>(stored.size()))
            << "instrument " << i;
    }
}

} // namespace
