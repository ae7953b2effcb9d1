/* The self-extracting stub of korvex-tiny on Linux: the program itself follows the stub in the
 * same file, LZMA-compressed (the .lzma format, with an end mark), then its size and its
 * compressed size, 4 bytes each, little endian. The stub maps its own file, unpacks the program with the system's liblzma into an
 * anonymous memory file and runs it in its own place, with the same arguments and environment:
 * nothing is written to disk. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <lzma.h>
#include <stdint.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

/* The .lzma header: 5 bytes of properties and 8 of size (unknown here: an end mark ends it). */
enum { LZMA_HEADER_SIZE = 13, TRAILER_SIZE = 8 };

static int fail(const char *why) {
    static const char lead[] = "korvex: cannot unpack the program: ";
    if (write(2, lead, sizeof lead - 1) < 0 || write(2, why, strlen(why)) < 0 ||
        write(2, "\n", 1) < 0)
        return 2;
    return 2;
}

static uint64_t read_le(const uint8_t *at, int bytes) {
    uint64_t value = 0;
    while (bytes-- > 0)
        value = value << 8 | at[bytes];
    return value;
}

int main(int argc, char **argv, char **envp) {
    (void)argc;
    int self = open("/proc/self/exe", O_RDONLY | O_CLOEXEC);
    struct stat status;
    if (self < 0 || fstat(self, &status) != 0) return fail("its file cannot be read");
    uint64_t file_size = (uint64_t)status.st_size;
    const uint8_t *file = mmap(NULL, file_size, PROT_READ, MAP_PRIVATE, self, 0);
    if (file == MAP_FAILED || file_size < TRAILER_SIZE) return fail("its file cannot be read");
    uint64_t size = read_le(file + file_size - TRAILER_SIZE, 4);
    uint64_t packed = read_le(file + file_size - 4, 4);
    if (size == 0 || packed < LZMA_HEADER_SIZE || packed > file_size - TRAILER_SIZE)
        return fail("it holds no program");
    const uint8_t *payload = file + file_size - TRAILER_SIZE - packed;

    int program = memfd_create("korvex-tiny", MFD_CLOEXEC);
    if (program < 0 || ftruncate(program, (off_t)size) != 0) return fail("no memory");
    uint8_t *unpacked = mmap(NULL, size, PROT_READ | PROT_WRITE, MAP_SHARED, program, 0);
    if (unpacked == MAP_FAILED) return fail("no memory");
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&stream, UINT64_MAX) != LZMA_OK) return fail("no memory");
    stream.next_in = payload;
    stream.avail_in = packed;
    stream.next_out = unpacked;
    stream.avail_out = size;
    lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    if (result != LZMA_STREAM_END || stream.total_out != size) return fail("its data is damaged");
    lzma_end(&stream);
    munmap(unpacked, size);
    fexecve(program, argv, envp);
    return fail("the unpacked program does not start");
}
