// Checked reads for the module loader.
#include "module/module_reader.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "module/stream.h"

namespace {

// vsnprintf always ends the text with a zero, so a message longer than 127 characters is cut short
// rather than overrunning the buffer.
constexpr size_t MESSAGE_SIZE = 128;

} // namespace

// Formats the message only when the caller supplied a place for the reason. It returns false
// either way, so callers can write `return reader_fail(...)`. Each call overwrites the previous
// reason, so the last failure is the one kept.
bool reader_fail(ModuleReader& reader, const char* format, ...) {
    if (reader.reason) {
        char message[MESSAGE_SIZE];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(message, sizeof message, format, arguments);
        va_end(arguments);
        *reader.reason = message;
    }
    return false;
}

void reader_warn(ModuleReader& reader, const char* format, ...) {
    // Keeps only the first warning, so a load that overlooks several things reports the earliest
    // one.
    if (!reader.warning.empty()) return;
    char message[MESSAGE_SIZE];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    reader.warning = message;
}

bool reader_end(ModuleReader& reader, const FilePlace& place) {
    // Set before any message is formatted, so from here on every read, seek and nonzero skip
    // returns false at once.
    reader.ended = true;
    char where[64];
    std::snprintf(where, sizeof where, place.format, place.first, place.second);
    // Both messages are recorded, because only the caller knows whether the load stops (and uses
    // the reason) or goes on with silence (and keeps the warning).
    reader_warn(reader, "file ends inside %s; the rest is silent", where);
    return reader_fail(reader, "file ends inside %s", where);
}

bool reader_read(ModuleReader& reader, void* dst, int64_t length, const FilePlace& place) {
    if (reader.ended) return false;
    // A length past the bytes left fails before the stream is touched, so no partial read lands in
    // `dst`.
    if (length > reader_remaining(reader)) return reader_end(reader, place);
    auto wanted = static_cast<int32_t>(length);
    if (stream_read(dst, wanted, reader.stream) != wanted) return reader_end(reader, place);
    return true;
}

bool reader_read_byte(ModuleReader& reader, uint8_t& byte, const FilePlace& place) {
    if (reader.ended) return false;
    // A single byte needs no bounds check beforehand: a short read alone shows the end.
    if (stream_read(&byte, 1, reader.stream) != 1) return reader_end(reader, place);
    return true;
}

bool reader_seek(ModuleReader& reader, int64_t position, const FilePlace& place) {
    if (reader.ended) return false;
    // An offset equal to the size is allowed; only a read made from there meets the end.
    if (position < 0 || position > reader.size) return reader_end(reader, place);
    stream_seek(reader.stream, static_cast<int32_t>(position), STREAM_SEEK_START);
    // Checks that the stream really landed on the offset, in case its seek clamped or refused.
    if (stream_tell(reader.stream) != position) return reader_end(reader, place);
    return true;
}

bool reader_skip(ModuleReader& reader, int64_t count, const FilePlace& place) {
    // A zero skip succeeds even after the end, so skipping no leftover bytes never fails.
    if (count == 0) return true;
    if (reader.ended) return false;
    int64_t target = reader_position(reader) + count;
    // Only forward moves are allowed. For example, at 100 a skip of 50 in a 120-byte file targets
    // 150, which is past 120, so the reader ends.
    if (count < 0 || target > reader.size) return reader_end(reader, place);
    stream_seek(reader.stream, static_cast<int32_t>(count), STREAM_SEEK_CURRENT);
    if (stream_tell(reader.stream) != target) return reader_end(reader, place);
    return true;
}

int64_t reader_position(const ModuleReader& reader) {
    return stream_tell(reader.stream);
}

int64_t reader_remaining(const ModuleReader& reader) {
    // Once the reader has ended this gives 0 wherever the stream stands, so sizes taken from it
    // see no more data.
    return reader.ended ? 0 : reader.size - reader_position(reader);
}

void read_name_field(const uint8_t* field, int size, char* name) {
    int length = 0;
    // Stops at the first zero or after `size` bytes, so the field need not be zero-terminated.
    while (length < size && field[length] != '\0')
        length++;
    // For example, a field of size 8 holding "Bass" followed by two spaces and two zeros stops at
    // 6, then trims to 4 and gives "Bass".
    while (length > 0 && field[length - 1] == ' ')
        length--;
    // The length can reach `size`, so `name` needs size + 1 bytes for the terminator.
    std::memcpy(name, field, static_cast<size_t>(length));
    name[length] = '\0';
}
