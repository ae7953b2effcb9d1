// Export for trackers: a song written as an XM module plays as the song it came from, the
// built-in song's is the full module the build composes (with the rendered sounds that the
// embedded recipe leaves out), and a slot's instrument file holds the
// slot's 16-bit sound, tuned to play it at C-4 as rendered.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/embedded_module.h"
#include "library/api_records.h"
#include "synth/rendered_samples.h"
#include "tests/support/seed_modules.h"

namespace {

std::vector<uint8_t> exported(const korvex_song* song) {
    std::vector<uint8_t> file(korvex_song_export_xm(song, nullptr, 0));
    EXPECT_FALSE(file.empty());
    EXPECT_EQ(korvex_song_export_xm(song, file.data(), file.size()), file.size());
    return file;
}

// The first `blocks` blocks a default player of the song reads.
std::vector<int16_t> performance(const korvex_song* song, int blocks) {
    std::vector<int16_t> pcm(static_cast<size_t>(blocks) * KORVEX_BLOCK_FRAMES * 2);
    korvex_player* player = korvex_player_create(song);
    korvex_player_read(player, pcm.data(), pcm.size() / 2);
    korvex_player_free(player);
    return pcm;
}

korvex_song* load(const std::vector<uint8_t>& bytes, const korvex_program* program = nullptr) {
    char error[256] = "";
    korvex_song* song = program != nullptr
                            ? korvex_song_load_memory_with(bytes.data(), bytes.size(), program,
                                                           nullptr, error, sizeof error)
                            : korvex_song_load_memory(bytes.data(), bytes.size(), error, sizeof error);
    EXPECT_NE(song, nullptr) << error;
    return song;
}

// Slot 3, "beep": `length` seconds of a sine at A-4, which instrument 1 takes.
korvex_program* beep_program(const char* length) {
    std::string text = "slot 3 \"beep\"\ninstrument 1 slot \"beep\"\n"
                       "action shaped-sine -> \"beep\"\n  length = " +
                       std::string(length) + "\n  warp = 0.5\n  note = A-4\n";
    char error[256];
    korvex_program* program =
        korvex_program_load_text(text.data(), text.size(), "beep.kvp", error, sizeof error);
    EXPECT_NE(program, nullptr) << error;
    return program;
}

TEST(ExportXm, TheBuiltInSongIsTheModuleTheBuildComposes) {
    korvex_song* song = korvex_song_load_builtin(nullptr, nullptr, 0);
    ASSERT_NE(song, nullptr);
    std::vector<uint8_t> file = exported(song);
    std::ifstream full(KORVEX_FULL_MODULE, std::ios::binary);
    ASSERT_TRUE(full) << KORVEX_FULL_MODULE;
    EXPECT_TRUE(file == std::vector<uint8_t>(std::istreambuf_iterator<char>(full), {}));
    EXPECT_FALSE(file == std::vector<uint8_t>(embedded_module, embedded_module + embedded_module_size))
        << "the embedded module carries no sounds";
    // A buffer one byte short is left alone; the size is still given.
    std::vector<uint8_t> short_buffer(file.size() - 1, 0xEE);
    EXPECT_EQ(korvex_song_export_xm(song, short_buffer.data(), short_buffer.size()), file.size());
    EXPECT_EQ(short_buffer, std::vector<uint8_t>(file.size() - 1, 0xEE));
    korvex_song_free(song);
    EXPECT_EQ(korvex_song_export_xm(nullptr, nullptr, 0), 0u);
}

// Every effect, envelopes, 8- and 16-bit samples, both loops, both frequency tables, patterns
// the file lacks: the exported module plays exactly as the song, and exporting it again gives
// the same file.
TEST(ExportXm, AnExportedModulePlaysAsItsSong) {
    std::vector<std::pair<std::string, XmModule>> modules = seed_modules();
    modules.emplace_back("replay linear", replay_seed(true));
    modules.emplace_back("replay amiga", replay_seed(false));
    size_t played = 0;
    for (const auto& [name, module] : modules) {
        std::vector<uint8_t> bytes = xm_write(module);
        char error[256];
        korvex_song* song = korvex_song_load_memory(bytes.data(), bytes.size(), error, sizeof error);
        if (song == nullptr) continue; // a seed that shows a refused file
        std::vector<uint8_t> file = exported(song);
        korvex_song* again = load(file);
        ASSERT_NE(again, nullptr) << name;
        EXPECT_EQ(performance(again, 300), performance(song, 300)) << name;
        EXPECT_EQ(exported(again), file) << name;
        korvex_song_free(again);
        korvex_song_free(song);
        ++played;
    }
    EXPECT_GE(played, modules.size() / 2) << "most seeds are modules that load";
}

// A module played with a program: its export stores the synthesized sound, so that a plain
// load of it plays as the module with the program does.
TEST(ExportXm, AModuleWithAProgramCarriesTheSynthesizedSamples) {
    korvex_program* program = beep_program("0.01");
    ASSERT_NE(program, nullptr);
    XmModule module = replay_seed(true);
    module.instruments[0].name = "lead";
    module.instruments[0].samples[0].name = "lead sample";
    korvex_song* song = load(xm_write(module), program);
    ASSERT_NE(song, nullptr);
    korvex_song* plain = load(exported(song));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(performance(plain, 300), performance(song, 300));
    const Instrument& lead = plain->song->instruments[0];
    EXPECT_STREQ(lead.name, "lead");
    EXPECT_STREQ(lead.samples[0]->name, "lead sample");
    EXPECT_EQ(lead.samples[0]->length, 440u);
    korvex_song_free(plain);
    korvex_song_free(song);
    korvex_program_free(program);
}

// A slot heard alone: a song of one channel whose one instrument holds the slot's 16-bit
// sound, the note on the first row, as long as the sound lasts at that note.
TEST(SlotSong, PlaysTheSlotAsOneNoteForAsLongAsItLasts) {
    korvex_program* program = beep_program("0.5");
    ASSERT_NE(program, nullptr);
    char error[256];
    korvex_slots* slots = korvex_program_render(program, nullptr, nullptr);
    std::vector<int16_t> sound(korvex_slots_pcm16(slots, 3, nullptr, 0));
    korvex_slots_pcm16(slots, 3, sound.data(), static_cast<int32_t>(sound.size()));
    struct Case {
        int note;
        double seconds; // how long the sound lasts at that note
    } cases[] = {{49, 0.5}, {37, 1.0}, {61, 0.25}};
    for (const Case& c : cases) {
        korvex_song* song = korvex_song_load_slot(program, 3, c.note, error, sizeof error);
        ASSERT_NE(song, nullptr) << error;
        const Song& s = *song->song;
        EXPECT_STREQ(s.title, "beep");
        ASSERT_EQ(s.instrument_count, 1);
        const Sample& sample = *s.instruments[0].samples[0];
        EXPECT_EQ(std::vector<int16_t>(sample.data, sample.data + sample.length), sound);
        EXPECT_EQ(s.patterns[0].cells[0].note, c.note);
        // The song ends on the first row after the sound: within one row (0.12 s) of it.
        double length = korvex_song_duration_ms(song) / 1000.0;
        EXPECT_GE(length, c.seconds) << c.note;
        EXPECT_LE(length, c.seconds + 0.25) << c.note;
        korvex_song_free(song);
    }
    EXPECT_EQ(korvex_song_load_slot(program, 4, 49, error, sizeof error), nullptr);
    EXPECT_STREQ(error, "slot 4 is empty after the program runs");
    EXPECT_EQ(korvex_song_load_slot(program, 3, 97, error, sizeof error), nullptr);
    korvex_slots_free(slots);
    korvex_program_free(program);
}

uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The instrument file's layout as trackers read it: its 298-byte header (signature, name, the
// 0x1A mark, tracker, version 1.02, the settings, the sample count at 0x128), one 40-byte
// sample header at 0x12A, then the data as differences of 16-bit values.
TEST(ExportXi, ASlotIsAnInstrumentFileOfItsSixteenBitSound) {
    korvex_program* program = beep_program("0.01");
    ASSERT_NE(program, nullptr);
    korvex_slots* slots = korvex_program_render(program, nullptr, nullptr);
    const int32_t length = 440;
    ASSERT_EQ(korvex_slots_pcm16(slots, 3, nullptr, 0), length);
    std::vector<int16_t> values(length);
    EXPECT_EQ(korvex_slots_pcm16(slots, 3, values.data(), length), length);
    std::vector<int16_t> expected(length);
    rendered_slot_to_pcm16(korvex_slots_samples(slots, 3), length, expected.data(), length);
    EXPECT_EQ(values, expected);

    std::vector<uint8_t> file(korvex_slots_export_xi(slots, 3, "beep", nullptr, 0));
    ASSERT_EQ(file.size(), 0x12Au + 40 + 2 * length);
    ASSERT_EQ(korvex_slots_export_xi(slots, 3, "beep", file.data(), file.size()), file.size());
    EXPECT_EQ(std::string(file.begin(), file.begin() + 21), "Extended Instrument: ");
    EXPECT_EQ(std::string(file.begin() + 21, file.begin() + 26), std::string("beep\0", 5));
    EXPECT_EQ(file[43], 0x1A);
    EXPECT_EQ(file[64] | file[65] << 8, 0x0102);
    EXPECT_EQ(file[0x128] | file[0x129] << 8, 1);
    const size_t sample = 0x12A;
    EXPECT_EQ(u32(file, sample), 2u * length);                 // bytes of data
    EXPECT_EQ(u32(file, sample + 8), 0u);                      // no loop
    EXPECT_EQ(file[sample + 12], 64);                          // volume
    EXPECT_EQ(static_cast<int8_t>(file[sample + 13]), 100);    // finetune, 1/128 semitones
    EXPECT_EQ(file[sample + 14], 0x10);                        // 16-bit, no loop
    EXPECT_EQ(static_cast<int8_t>(file[sample + 16]), 28);     // relative note: C-4 at 44100 Hz
    std::vector<int16_t> decoded;
    uint16_t sum = 0;
    for (size_t k = sample + 40; k + 1 < file.size(); k += 2) {
        sum = static_cast<uint16_t>(sum + (file[k] | file[k + 1] << 8));
        decoded.push_back(static_cast<int16_t>(sum));
    }
    EXPECT_EQ(decoded, expected);

    EXPECT_EQ(korvex_slots_export_xi(slots, 4, "empty", nullptr, 0), 0u);
    korvex_slots_free(slots);
    korvex_program_free(program);
}

} // namespace
