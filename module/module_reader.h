// Checked reads for the module loader: every read and seek must stay inside the file, a load
// that fails says why in one line, and a file that ends early is noted once, where it ends.
#pragma once

#include <cstdint>
#include <string>

#include "module/song.h"

struct StreamHandle;

struct ModuleReader {
    StreamHandle* stream;
    int64_t size;        // bytes in the file; bounds every seek and every allocation
    std::string* reason; // receives the failure message; may be null
    SampleLoadHook hook; // fills the samples in place of the stored data, when set
    // Set once a read or a seek meets the end of the file. From then on every read fails at
    // once: what follows the end is not in the file, even where a seek could land inside it.
    bool ended = false;
    std::string warning; // the first thing the load overlooked, in one line; empty when nothing
    // Values of silence that may still stand in for sample data the file lacks: the file's
    // size, so that a short file cannot make the load allocate more than the file could hold.
    int64_t silence_left = 0;
};

// Where a read happens, named in a failure message as "file ends inside <place>"; `format`
// takes up to two numbers ("pattern %d", "sample %d of instrument %d"). Formatted only when the
// file ends there.
struct FilePlace {
    const char* format;
    int first = 0;
    int second = 0;
};

// Records the formatted message as the reason and returns false.
bool reader_fail(ModuleReader& reader, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Records the formatted message as the warning, unless an earlier one is there.
void reader_warn(ModuleReader& reader, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// The file ends inside `place`: marks the reader ended, gives the reason a load that cannot go
// on fails with ("file ends inside <place>") and the warning of one that goes on ("...; the rest
// is silent"). Returns false.
bool reader_end(ModuleReader& reader, const FilePlace& place);

// Each of these fails when the file ends before the read or the move is done, having called
// reader_end with `place`, or at once when the reader has ended already.
bool reader_read(ModuleReader& reader, void* dst, int64_t length, const FilePlace& place);
bool reader_read_byte(ModuleReader& reader, uint8_t& byte, const FilePlace& place);
// Moves to an absolute offset, which must lie inside the file.
bool reader_seek(ModuleReader& reader, int64_t position, const FilePlace& place);
// Moves forward by `count` bytes, which must stay inside the file.
bool reader_skip(ModuleReader& reader, int64_t count, const FilePlace& place);
int64_t reader_position(const ModuleReader& reader);
// Bytes left to read: none once the reader has ended.
int64_t reader_remaining(const ModuleReader& reader);

// A name field of `size` bytes as text in `name` (which holds size + 1): up to the first zero,
// without trailing spaces.
void read_name_field(const uint8_t* field, int size, char* name);

inline uint16_t read_le16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

inline uint32_t read_le32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}
