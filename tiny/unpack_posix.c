/* The self-extracting stub of korvex-tiny and of the players that --pack fills, on Linux. The
 * stub is followed in the same file by the program, LZMA-compressed (the .lzma format, with an
 * end mark), by the song a player plays, compressed the same way (nothing for korvex-tiny), and
 * by the trailer that says where they are (pack_trailer.h). The stub maps its own file, unpacks
 * the program with the system's liblzma into an anonymous memory file, the song behind it,
 * checks both against their checksums and runs the program in its own place, with the same
 * arguments and environment: nothing is written to disk. The program finds the song at the end
 * of its own file. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <lzma.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "face/pack_trailer.h"

static int fail(const char *why) {
    static const char lead[] = "korvex: cannot unpack the program: ";
    if (write(2, lead, sizeof lead - 1) < 0 || write(2, why, strlen(why)) < 0 ||
        write(2, "\n", 1) < 0)
        return 2;
    return 2;
}

/* Unpacks `packed` bytes at `in` into exactly `size` bytes at `out`. */
static int unpack(const uint8_t *in, uint64_t packed, uint8_t *out, uint64_t size) {
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&stream, UINT64_MAX) != LZMA_OK) return 0;
    stream.next_in = in;
    stream.avail_in = packed;
    stream.next_out = out;
    stream.avail_out = size;
    lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    int whole = result == LZMA_STREAM_END && stream.total_out == size;
    lzma_end(&stream);
    return whole;
}

int main(int argc, char **argv, char **envp) {
    (void)argc;
    int self = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (self < 0 || fstat(self, &status) != 0) return fail("its file cannot be read");
    uint64_t file_size = (uint64_t)status.st_size;
    if (file_size < PACK_TRAILER_SIZE) return fail("it holds no program");
    const uint8_t *file = mmap(NULL, file_size, PROT_READ, MAP_PRIVATE, self, 0);
    if (file == MAP_FAILED) return fail("its file cannot be read");
    struct PackTrailer trailer;
    if (!pack_trailer_read(file, file_size, &trailer)) return fail("it holds no program");
    const uint8_t *program_in = file + trailer.start;
    const uint8_t *song_in = program_in + trailer.program_packed;

    uint64_t size = (uint64_t)trailer.program_size + trailer.song_size;
    int program = memfd_create("korvex", MFD_CLOEXEC);
    if (program < 0 || ftruncate(program, (off_t)size) != 0) return fail("no memory");
    uint8_t *unpacked = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, program, 0);
    if (unpacked == MAP_FAILED) return fail("no memory");
    uint8_t *song = unpacked + trailer.program_size;
    if (!unpack(program_in, trailer.program_packed, unpacked, trailer.program_size) ||
        pack_crc32(unpacked, trailer.program_size) != trailer.program_crc ||
        (trailer.song_size != 0 &&
         (!unpack(song_in, trailer.song_packed, song, trailer.song_size) ||
          pack_crc32(song, trailer.song_size) != trailer.song_crc)))
        return fail("its data is damaged");
    munmap(unpacked, size);
    fexecve(program, argv, envp);
    return fail("the unpacked program does not start");
}
