/* The self-extracting stub of korvex-tiny.exe and of the players that --pack fills: the stub is
 * followed in the same file by the program, LZMA-compressed (the .lzma format, with an end
 * mark), by the song a player plays, compressed the same way (nothing for korvex-tiny.exe), and
 * by the trailer that says where they are (face/pack_trailer.h).
 * The stub reads its own file, unpacks the program with the LZMA SDK's decoder into a temporary
 * file, the song behind it, checks both against their checksums, runs the program on the same
 * console with the same command line, waits for it, removes the file and ends with its exit
 * code. The program finds the song at the end of its own file. Built without the C run-time:
 * Windows' own calls alone. */
#include <windows.h>

#include "LzmaDec.h"
#include "face/pack_trailer.h"

/* The compiler may turn loops into these calls; without the C run-time they are ours. */
void *memcpy(void *dst, const void *src, size_t count) {
    unsigned char *d = dst;
    const unsigned char *s = src;
    while (count-- > 0)
        *d++ = *s++;
    return dst;
}

void *memset(void *dst, int value, size_t count) {
    unsigned char *d = dst;
    while (count-- > 0)
        *d++ = (unsigned char)value;
    return dst;
}

static void *heap_alloc(void *unused, size_t size) {
    (void)unused;
    return HeapAlloc(GetProcessHeap(), 0, size);
}

static void heap_free(void *unused, void *address) {
    (void)unused;
    if (address) HeapFree(GetProcessHeap(), 0, address);
}

static void fail(const char *why) {
    static const char lead[] = "korvex: cannot unpack the program: ";
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written;
    DWORD length = 0;
    while (why[length])
        ++length;
    WriteFile(err, lead, sizeof lead - 1, &written, NULL);
    WriteFile(err, why, length, &written, NULL);
    WriteFile(err, "\r\n", 2, &written, NULL);
    ExitProcess(2);
}

/* Reads the whole of the stub's own file. */
static Byte *read_self(DWORD *size) {
    WCHAR path[MAX_PATH];
    DWORD length = GetModuleFileNameW(NULL, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH) fail("its file cannot be found");
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, 0, NULL);
    if (file == INVALID_HANDLE_VALUE) fail("its file cannot be read");
    *size = GetFileSize(file, NULL);
    Byte *bytes = heap_alloc(NULL, *size);
    DWORD got = 0;
    if (*size == INVALID_FILE_SIZE || !bytes || !ReadFile(file, bytes, *size, &got, NULL) ||
        got != *size)
        fail("its file cannot be read");
    CloseHandle(file);
    return bytes;
}

/* Writes `size` bytes into a new temporary file, whose name is left in `path`. */
static void write_temporary(WCHAR *path, const Byte *bytes, SizeT size) {
    WCHAR folder[MAX_PATH];
    DWORD length = GetTempPathW(MAX_PATH, folder);
    if (length == 0 || length > MAX_PATH || !GetTempFileNameW(folder, L"kvx", 0, path))
        fail("no temporary file");
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD written = 0;
    BOOL ok = file != INVALID_HANDLE_VALUE &&
              WriteFile(file, bytes, (DWORD)size, &written, NULL) && written == size;
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (!ok) {
        DeleteFileW(path);
        fail("no room for a temporary file");
    }
}

/* Unpacks `packed` bytes at `in` (an .lzma stream) into exactly `size` bytes at `out`. */
static int unpack(const Byte *in, SizeT packed, Byte *out, SizeT size) {
    SizeT out_size = size;
    SizeT in_size = packed - PACK_LZMA_HEADER_SIZE;
    ELzmaStatus status;
    ISzAlloc alloc = {heap_alloc, heap_free};
    SRes result = LzmaDecode(out, &out_size, in + PACK_LZMA_HEADER_SIZE, &in_size, in,
                             LZMA_PROPS_SIZE, LZMA_FINISH_END, &status, &alloc);
    return result == SZ_OK && out_size == size;
}

void stub_main(void) {
    DWORD file_size;
    Byte *file = read_self(&file_size);
    struct PackTrailer trailer;
    if (!pack_trailer_read(file, file_size, &trailer)) fail("it holds no program");
    const Byte *program_in = file + trailer.start;
    const Byte *song_in = program_in + trailer.program_packed;
    SizeT out_size = (SizeT)trailer.program_size + trailer.song_size;
    Byte *program = heap_alloc(NULL, out_size);
    if (!program) fail("no memory");
    Byte *song = program + trailer.program_size;
    if (!unpack(program_in, trailer.program_packed, program, trailer.program_size) ||
        pack_crc32(program, trailer.program_size) != trailer.program_crc ||
        (trailer.song_size != 0 &&
         (!unpack(song_in, trailer.song_packed, song, trailer.song_size) ||
          pack_crc32(song, trailer.song_size) != trailer.song_crc)))
        fail("its data is damaged");

    WCHAR path[MAX_PATH];
    write_temporary(path, program, out_size);
    /* Ctrl-C reaches the program, which ends; the stub waits for it and cleans up. */
    SetConsoleCtrlHandler(NULL, TRUE);
    STARTUPINFOW startup;
    PROCESS_INFORMATION process;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    if (!CreateProcessW(path, GetCommandLineW(), NULL, NULL, TRUE, 0, NULL, NULL, &startup,
                        &process)) {
        DeleteFileW(path);
        fail("the unpacked program does not start");
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exit_code = 2;
    GetExitCodeProcess(process.hProcess, &exit_code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    DeleteFileW(path);
    ExitProcess(exit_code);
}
