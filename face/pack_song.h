// The song of a packed program: what `korvex --pack` puts behind a player, and what the player
// finds at the end of its own (unpacked) file:
//   [module] [render program, as text] [title] [footer]
// The footer is four 4-byte little-endian numbers, then "KVXS": the flags (1: the built-in
// song, whose module the player holds itself), the module's size, the program's and the
// title's. A module's samples that the program fills are silent in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t PACK_SONG_BUILTIN = 1;

// The footer's fields, each 32 bits: offsets from its start.
constexpr size_t PACK_SONG_FLAGS_AT = 0;
constexpr size_t PACK_SONG_MODULE_SIZE_AT = 4;
constexpr size_t PACK_SONG_PROGRAM_SIZE_AT = 8;
constexpr size_t PACK_SONG_TITLE_SIZE_AT = 12;
constexpr size_t PACK_SONG_MAGIC_AT = 16;
constexpr char PACK_SONG_MAGIC[4] = {'K', 'V', 'X', 'S'};
constexpr size_t PACK_SONG_FOOTER_SIZE = 20;
static_assert(PACK_SONG_MODULE_SIZE_AT == PACK_SONG_FLAGS_AT + 4 &&
              PACK_SONG_PROGRAM_SIZE_AT == PACK_SONG_MODULE_SIZE_AT + 4 &&
              PACK_SONG_TITLE_SIZE_AT == PACK_SONG_PROGRAM_SIZE_AT + 4 &&
              PACK_SONG_MAGIC_AT == PACK_SONG_TITLE_SIZE_AT + 4 &&
              PACK_SONG_FOOTER_SIZE == PACK_SONG_MAGIC_AT + sizeof PACK_SONG_MAGIC);

struct PackedSong {
    uint32_t flags = 0;
    std::string module;  // the XM module; empty for the built-in song
    std::string program; // the render program's text; empty for none
    std::string title;   // shown in the banner
};

// The bytes of `song`, footer last.
std::vector<uint8_t> pack_song_bytes(const PackedSong& song);
// Reads the song at the end of `file`; false, with `why` set, when there is none or its sizes
// do not fit the file.
bool pack_song_read(const uint8_t* file, size_t size, PackedSong& song, const char*& why);
