/* The trailer at the end of a self-extracting Korvex program, which its stub reads first:
 *   [stub] [program, .lzma] [song, .lzma, or nothing] [trailer]
 * The trailer is seven 4-byte little-endian numbers, then "KVX1": the program's size, its
 * packed size and its CRC-32, the song's size, its packed size and its CRC-32 (all 0 without a
 * song), and the offset of the packed program in the file (tiny/pack.sh writes the first one in
 * this order). A header of C functions for the stubs, which have no C run-time on Windows. */
#ifndef KORVEX_PACK_TRAILER_H
#define KORVEX_PACK_TRAILER_H

#include <stdint.h>

/* The trailer's fields: offsets from its start. */
enum {
    PACK_PROGRAM_SIZE_AT = 0,   /* the program's size, unpacked */
    PACK_PROGRAM_PACKED_AT = 4, /* its size packed */
    PACK_PROGRAM_CRC_AT = 8,    /* the CRC-32 of the unpacked program */
    PACK_SONG_SIZE_AT = 12,     /* the same three for the song */
    PACK_SONG_PACKED_AT = 16,
    PACK_SONG_CRC_AT = 20,
    PACK_START_AT = 24, /* where the packed program starts in the file */
    PACK_MAGIC_AT = 28, /* PACK_MAGIC */
    PACK_TRAILER_SIZE = 32,
    PACK_LZMA_HEADER_SIZE = 13
};
#define PACK_MAGIC "KVX1"
#ifdef __cplusplus
static_assert(PACK_PROGRAM_PACKED_AT == PACK_PROGRAM_SIZE_AT + 4 &&
                  PACK_PROGRAM_CRC_AT == PACK_PROGRAM_PACKED_AT + 4 &&
                  PACK_SONG_SIZE_AT == PACK_PROGRAM_CRC_AT + 4 &&
                  PACK_SONG_PACKED_AT == PACK_SONG_SIZE_AT + 4 &&
                  PACK_SONG_CRC_AT == PACK_SONG_PACKED_AT + 4 &&
                  PACK_START_AT == PACK_SONG_CRC_AT + 4 && PACK_MAGIC_AT == PACK_START_AT + 4 &&
                  PACK_TRAILER_SIZE == PACK_MAGIC_AT + 4,
              "the trailer's fields follow each other, 4 bytes each");
#else
_Static_assert(PACK_PROGRAM_PACKED_AT == PACK_PROGRAM_SIZE_AT + 4 &&
                   PACK_PROGRAM_CRC_AT == PACK_PROGRAM_PACKED_AT + 4 &&
                   PACK_SONG_SIZE_AT == PACK_PROGRAM_CRC_AT + 4 &&
                   PACK_SONG_PACKED_AT == PACK_SONG_SIZE_AT + 4 &&
                   PACK_SONG_CRC_AT == PACK_SONG_PACKED_AT + 4 &&
                   PACK_START_AT == PACK_SONG_CRC_AT + 4 && PACK_MAGIC_AT == PACK_START_AT + 4 &&
                   PACK_TRAILER_SIZE == PACK_MAGIC_AT + 4,
               "the trailer's fields follow each other, 4 bytes each");
#endif
/* Beyond these sizes a trailer is damaged: no program or song of Korvex comes near them. */
#define PACK_PROGRAM_MAX (64u << 20)
#define PACK_SONG_MAX (256u << 20)

struct PackTrailer {
    uint32_t program_size, program_packed, program_crc;
    uint32_t song_size, song_packed, song_crc;
    uint32_t start;
};

static inline uint32_t pack_read_le32(const uint8_t* at) {
    return (uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24;
}

static inline void pack_write_le32(uint8_t* at, uint32_t value) {
    for (int byte = 0; byte < 4; ++byte)
        at[byte] = (uint8_t)(value >> 8 * byte);
}

/* The trailer's bytes. */
static inline void pack_trailer_write(const struct PackTrailer* trailer,
                                      uint8_t out[PACK_TRAILER_SIZE]) {
    pack_write_le32(out + PACK_PROGRAM_SIZE_AT, trailer->program_size);
    pack_write_le32(out + PACK_PROGRAM_PACKED_AT, trailer->program_packed);
    pack_write_le32(out + PACK_PROGRAM_CRC_AT, trailer->program_crc);
    pack_write_le32(out + PACK_SONG_SIZE_AT, trailer->song_size);
    pack_write_le32(out + PACK_SONG_PACKED_AT, trailer->song_packed);
    pack_write_le32(out + PACK_SONG_CRC_AT, trailer->song_crc);
    pack_write_le32(out + PACK_START_AT, trailer->start);
    for (int i = 0; i < 4; ++i)
        out[PACK_MAGIC_AT + i] = (uint8_t)PACK_MAGIC[i];
}

/* The standard CRC-32 (as gzip and zlib compute it), one bit at a time: no table to carry. */
static inline uint32_t pack_crc32(const uint8_t* bytes, uint64_t count) {
    uint32_t crc = 0xFFFFFFFFu;
    while (count-- > 0) {
        crc ^= *bytes++;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc >> 1 ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

/* Reads the trailer of a file of `size` bytes and checks that what it describes lies in the
 * file, between the stub and the trailer. 0 when it does not. */
static inline int pack_trailer_read(const uint8_t* file, uint64_t size,
                                    struct PackTrailer* trailer) {
    if (size < PACK_TRAILER_SIZE) return 0;
    const uint8_t* at = file + size - PACK_TRAILER_SIZE;
    for (int i = 0; i < 4; ++i)
        if (at[PACK_MAGIC_AT + i] != (uint8_t)PACK_MAGIC[i]) return 0;
    trailer->program_size = pack_read_le32(at + PACK_PROGRAM_SIZE_AT);
    trailer->program_packed = pack_read_le32(at + PACK_PROGRAM_PACKED_AT);
    trailer->program_crc = pack_read_le32(at + PACK_PROGRAM_CRC_AT);
    trailer->song_size = pack_read_le32(at + PACK_SONG_SIZE_AT);
    trailer->song_packed = pack_read_le32(at + PACK_SONG_PACKED_AT);
    trailer->song_crc = pack_read_le32(at + PACK_SONG_CRC_AT);
    trailer->start = pack_read_le32(at + PACK_START_AT);
    uint64_t end = (uint64_t)trailer->start + trailer->program_packed + trailer->song_packed;
    return trailer->program_size != 0 && trailer->program_size <= PACK_PROGRAM_MAX &&
           trailer->program_packed >= PACK_LZMA_HEADER_SIZE &&
           trailer->song_size <= PACK_SONG_MAX &&
           (trailer->song_size == 0 ? trailer->song_packed == 0
                                    : trailer->song_packed >= PACK_LZMA_HEADER_SIZE) &&
           end == size - PACK_TRAILER_SIZE;
}

#endif
