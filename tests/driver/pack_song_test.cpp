// The song behind a packed program: laid out and read back, and a damaged one refused whatever
// its footer says.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "face/pack_song.h"

namespace {

// Builds a song that has a module, a program and a title, with its flags left at their default.
// The read-back test compares every field of it, and the damage test packs it as the good file to
// corrupt.
PackedSong module_song() {
    PackedSong song;
    song.module = "Extended Module: a module of sorts";
    song.program = "slot 1 \"tone\"\n";
    song.title = "a title";
    return song;
}

// Writes value into four bytes starting at index at, lowest byte first. The index is unchecked, so
// at + 3 must lie inside bytes.
void put_le32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

TEST(PackSong, ReadsBackWhatItLaysOutBehindAnyLeadingBytes) {
    PackedSong builtin;
    builtin.flags = PACK_SONG_BUILTIN;
    builtin.program = "slot 2 \"other\"\n";
    for (const PackedSong& song : {module_song(), builtin}) {
        // The 1000 filler bytes in front of the song show that pack_song_read finds the song from
        // the file's end, not from its start.
        std::vector<uint8_t> file(1000, 0x90); // the player program before the song
        std::vector<uint8_t> bytes = pack_song_bytes(song);
        file.insert(file.end(), bytes.begin(), bytes.end());
        PackedSong read;
        const char* why = nullptr;
        ASSERT_TRUE(pack_song_read(file.data(), file.size(), read, why)) << why;
        EXPECT_EQ(read.flags, song.flags);
        EXPECT_EQ(read.module, song.module);
        EXPECT_EQ(read.program, song.program);
        EXPECT_EQ(read.title, song.title);
    }
}

TEST(PackSong, RefusesAMissingOrDamagedSong) {
    const std::vector<uint8_t> good = pack_song_bytes(module_song());
    // The footer's offset within the packed bytes. The cases write flags at its start, the module
    // size 4 bytes in, the title size at 12 and the mark at 16.
    const size_t footer = good.size() - PACK_SONG_FOOTER_SIZE;
    struct Case {
        const char* what;
        size_t at;      // where a 4-byte value is written, or SIZE_MAX for none
        uint32_t value;
        size_t keep;    // how many bytes of the file remain (from its end)
        const char* why;
    } cases[] = {
        {"nothing at all", SIZE_MAX, 0, 0, "it holds no song"},
        {"the footer cut", SIZE_MAX, 0, PACK_SONG_FOOTER_SIZE - 1, "it holds no song"},
        {"no mark", footer + 16, 0x31535856, good.size(), "it holds no song"},
        {"a module larger than the file", footer + 4, 1u << 30, good.size(), "its song is damaged"},
        {"sizes that wrap around", footer + 8, 0xFFFFFFF0u, good.size(), "its song is damaged"},
        {"a title larger than the file", footer + 12, 4000, good.size(), "its song is damaged"},
        {"unknown flags", footer, 6, good.size(), "its song is damaged"},
        {"the built-in song with a module", footer, PACK_SONG_BUILTIN, good.size(),
         "its song is damaged"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file = good;
        // Patching comes before trimming, so at stays an offset into the whole packed song.
        if (c.at != SIZE_MAX) put_le32(file, c.at, c.value);
        // keep counts bytes from the end. A keep of 0 leaves an empty file, and
        // PACK_SONG_FOOTER_SIZE - 1 leaves a footer one byte short.
        file.erase(file.begin(), file.end() - static_cast<std::ptrdiff_t>(c.keep));
        PackedSong read;
        const char* why = nullptr;
        // Each refusal must also set why, and the two messages tell a missing song from a damaged
        // one.
        EXPECT_FALSE(pack_song_read(file.data(), file.size(), read, why)) << c.what;
        EXPECT_STREQ(why, c.why) << c.what;
    }
}
