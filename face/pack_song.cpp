// The song of a packed program, laid out and read back.
#include "face/pack_song.h"

#include <cstring>
#include <iterator>

namespace {

// Appends the low four bytes of `value`, least significant first, so the file reads the same on
// any host.
void put_le32(std::vector<uint8_t>& out, uint64_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// Reads four bytes at `at` as a little-endian number, whatever the host's byte order; the caller
// makes sure all four lie in the file.
uint32_t le32(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

} // namespace

std::vector<uint8_t> pack_song_bytes(const PackedSong& song) {
    std::vector<uint8_t> out;
    // Reserves the exact total so the inserts below never reallocate: parts, then the 20-byte
    // footer.
    out.reserve(song.module.size() + song.program.size() + song.title.size() +
                PACK_SONG_FOOTER_SIZE);
    // The order of the three parts must match the slicing in pack_song_read. Module 100, program
    // 30 and title 5 bytes put the footer at 135 and make 155 bytes.
    out.insert(out.end(), song.module.begin(), song.module.end());
    out.insert(out.end(), song.program.begin(), song.program.end());
    out.insert(out.end(), song.title.begin(), song.title.end());
    // The footer's fields in the order of their offsets.
    put_le32(out, song.flags);
    put_le32(out, song.module.size());
    put_le32(out, song.program.size());
    put_le32(out, song.title.size());
    out.insert(out.end(), std::begin(PACK_SONG_MAGIC), std::end(PACK_SONG_MAGIC));
    return out;
}

// On failure `song.flags` may already be overwritten; the strings are assigned only after every
// check passes.
bool pack_song_read(const uint8_t* file, size_t size, PackedSong& song, const char*& why) {
    // A file shorter than the footer gets a null footer, so memcmp never reads before `file`.
    const uint8_t* footer =
        size < PACK_SONG_FOOTER_SIZE ? nullptr : file + size - PACK_SONG_FOOTER_SIZE;
    if (footer == nullptr ||
        std::memcmp(footer + PACK_SONG_MAGIC_AT, PACK_SONG_MAGIC, sizeof PACK_SONG_MAGIC) != 0) {
        why = "it holds no song";
        return false;
    }
    song.flags = le32(footer + PACK_SONG_FLAGS_AT);
    // The sizes are widened to 64 bits so that the sum of three 32-bit sizes cannot wrap when it
    // is compared with `room`.
    uint64_t module = le32(footer + PACK_SONG_MODULE_SIZE_AT);
    uint64_t program = le32(footer + PACK_SONG_PROGRAM_SIZE_AT);
    uint64_t title = le32(footer + PACK_SONG_TITLE_SIZE_AT);
    // `room` is what lies before the footer; `size` is at least 20 here.
    uint64_t room = size - PACK_SONG_FOOTER_SIZE;
    // Damaged when the parts overrun `room`, when any flag but the built-in one is set, or when
    // the built-in flag and an empty module disagree.
    if (module + program + title > room || (song.flags & ~PACK_SONG_BUILTIN) != 0 ||
        ((song.flags & PACK_SONG_BUILTIN) != 0) != (module == 0)) {
        why = "its song is damaged";
        return false;
    }
    // The parts end right at the footer, and whatever precedes them is not read. Size 1000 gives
    // room 980, and sizes 100, 30 and 5 start the parts at 845.
    const char* at = reinterpret_cast<const char*>(file + room - module - program - title);
    song.module.assign(at, module);
    song.program.assign(at + module, program);
    song.title.assign(at + module + program, title);
    return true;
}
