// A module played with a program of one's own: each sample of a mapped instrument holds its
// slot's sound as 16-bit values and takes the slot's length, its loop cut back to fit (with a
// warning); unmapped instruments keep their own samples. And programs read from text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/api_records.h"
#include "synth/rendered_samples.h"
#include "tests/support/program_text.h"
#include "tests/support/seed_modules.h"

namespace {

// Slot 3: 0.01 s of a sine at A-4 (440 samples: the float 0.01 is a little less); instrument 2
// takes it.
const char* const PROGRAM = R"(slot 3 "beep"
instrument 2 slot "beep"
action shaped-sine -> "beep"
  length = 0.01
  warp = 0.5
  note = A-4
)";

// Two instruments, each with a looped 8-bit sample of 2000 values (loop 500..1500).
std::vector<uint8_t> two_instrument_module() {
    XmModule module;
    module.patterns.push_back(seed_pattern(16, 4, XmCellPacking::Smallest, 0));
    for (int i = 0; i < 2; i++) {
        XmInstrument instrument;
        instrument.samples.push_back(seed_sample(false, 1, 2000));
        module.instruments.push_back(instrument);
    }
    return xm_write(module);
}

TEST(ProgramSong, AMappedSampleHoldsItsSlotWithTheSlotsLengthAndItsLoopCutBack) {
    korvex_program* program = program_of(PROGRAM);
    ASSERT_NE(program, nullptr);
    std::vector<uint8_t> bytes = two_instrument_module();
    korvex_song* plain = korvex_song_load_memory(bytes.data(), bytes.size(), nullptr, 0);
    char error[256];
    korvex_song* song = korvex_song_load_memory_with(bytes.data(), bytes.size(), program, nullptr,
                                                     error, sizeof error);
    ASSERT_NE(song, nullptr) << error;
    ASSERT_NE(plain, nullptr);

    korvex_slots* slots = korvex_program_render(program, nullptr, nullptr);
    int32_t length = korvex_slots_length(slots, 3);
    ASSERT_EQ(length, 440);
    std::vector<int16_t> expected(static_cast<size_t>(length));
    rendered_slot_to_pcm16(korvex_slots_samples(slots, 3), length, expected.data(), length);

    const Sample& mapped = *song->song->instruments[1].samples[0];
    EXPECT_EQ(mapped.length, 440u);
    EXPECT_EQ(std::vector<int16_t>(mapped.data, mapped.data + mapped.length), expected);
    // The loop (500..1500) starts beyond the new end: no loop is left.
    EXPECT_EQ(mapped.loop_type, LOOP_NONE);
    EXPECT_STREQ(korvex_song_warning(song),
                 "the loop of sample 0 of instrument 2 is cut back to its new length");

    // Instrument 1 is not mapped: the module's own sample, as a plain load gives it.
    const Sample& own = *song->song->instruments[0].samples[0];
    const Sample& plain_own = *plain->song->instruments[0].samples[0];
    ASSERT_EQ(own.length, plain_own.length);
    EXPECT_EQ(std::vector<int16_t>(own.data, own.data + own.length),
              std::vector<int16_t>(plain_own.data, plain_own.data + plain_own.length));

    korvex_slots_free(slots);
    korvex_song_free(song);
    korvex_song_free(plain);
    korvex_program_free(program);
}

TEST(ProgramSong, TheBuiltinProgramPrintedAndReadBackMakesTheSameSong) {
    korvex_program* own = korvex_program_load_builtin();
    size_t length = korvex_program_text(own, nullptr, 0);
    ASSERT_GT(length, 1000u);
    std::string text(length + 1, '\0');
    EXPECT_EQ(korvex_program_text(own, text.data(), text.size()), length);
    text.resize(length);
    korvex_program* again = program_of(text);
    ASSERT_NE(again, nullptr);
    for (int instrument = 1; instrument <= 7; instrument++)
        EXPECT_EQ(korvex_program_instrument_slot(again, instrument),
                  korvex_program_instrument_slot(own, instrument)) << instrument;

    korvex_song* builtin = korvex_song_load_builtin(nullptr, nullptr, 0);
    korvex_song* with = korvex_song_load_builtin_with(again, nullptr, nullptr, 0);
    ASSERT_NE(with, nullptr);
    std::vector<int16_t> a(2 * 44100), b(a.size());
    korvex_player* pa = korvex_player_create(builtin);
    korvex_player* pb = korvex_player_create(with);
    korvex_player_read(pa, a.data(), 44100);
    korvex_player_read(pb, b.data(), 44100);
    EXPECT_EQ(a, b);
    korvex_player_free(pa);
    korvex_player_free(pb);
    korvex_song_free(builtin);
    korvex_song_free(with);
    korvex_program_free(again);
    korvex_program_free(own);
}

TEST(ProgramSong, BadTextAndMissingArgumentsGiveReasons) {
    char error[512];
    const std::string bad = "action copy -> 3\n  sourc = 2\n";
    EXPECT_EQ(korvex_program_load_text(bad.data(), bad.size(), "bad.kvp", error, sizeof error),
              nullptr);
    EXPECT_STREQ(error,
                 "bad.kvp:1:8: copy needs 'source'\nbad.kvp:2:3: copy has no parameter 'sourc'");
    // A NUL in a word is shown, and does not end the lines early.
    const std::string nul = std::string("action co") + '\0' + "py -> 3\nbogus\n";
    EXPECT_EQ(korvex_program_load_text(nul.data(), nul.size(), "nul.kvp", error, sizeof error),
              nullptr);
    EXPECT_STREQ(error, "nul.kvp:1:8: no op is called 'co\\x00py' (an op is named, or written "
                        "as its byte, 0x00..0xff)\nnul.kvp:2:1: a line is 'slot', 'instrument', "
                        "'action', 'NAME = VALUE' or a note row, not 'bogus'");
    // An empty program is a text too.
    korvex_program* empty =
        korvex_program_load_text("# nothing\n", 10, "empty.kvp", error, sizeof error);
    ASSERT_NE(empty, nullptr) << error;
    char text[128];
    size_t length = korvex_program_text(empty, text, sizeof text);
    EXPECT_EQ(length, std::strlen(text));
    EXPECT_STREQ(text, "# An empty program: no slot names, instruments or actions.\n");
    korvex_program_free(empty);
    EXPECT_EQ(korvex_program_load_text(nullptr, 0, "x", error, sizeof error), nullptr);
    EXPECT_STREQ(error, "no program text given");
    EXPECT_EQ(korvex_song_load_builtin_with(nullptr, nullptr, error, sizeof error), nullptr);
    EXPECT_STREQ(error, "no program given");
    EXPECT_EQ(korvex_program_text(nullptr, nullptr, 0), 0u);
    EXPECT_EQ(korvex_program_instrument_slot(nullptr, 1), -1);
}

} // namespace
