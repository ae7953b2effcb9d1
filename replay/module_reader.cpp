// Checked reads for the module loader.
#include "replay/module_reader.h"

#include <cstdarg>
#include <cstdio>

#include "replay/stream.h"

namespace {

// Writes the place into a 64-byte buffer, so a longer description is cut short, then reports "file
// ends inside ..." and returns false like every failure path.
bool fail_inside(ModuleReader& reader, const FilePlace& place) {
    char where[64];
    std::snprintf(where, sizeof where, place.format, place.first, place.second);
    return reader_fail(reader, "file ends inside %s", where);
}

} // namespace

// Always returns false, so callers can write `return reader_fail(...)`; the message, cut to 127
// characters, is stored only when the reader was given a reason string.
bool reader_fail(ModuleReader& reader, const char* format, ...) {
    if (reader.reason) {
        char message[128];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(message, sizeof message, format, arguments);
        va_end(arguments);
        *reader.reason = message;
    }
    return false;
}

bool reader_read(ModuleReader& reader, void* dst, int64_t length, const FilePlace& place) {
    // The length is checked against the bytes left before reading, so a read past the end fails
    // without touching the stream.
    if (length > reader_remaining(reader)) return fail_inside(reader, place);
    auto wanted = static_cast<int32_t>(length);
    if (stream_read(dst, wanted, reader.stream) != wanted) return fail_inside(reader, place);
    return true;
}

bool reader_read_byte(ModuleReader& reader, uint8_t& byte, const FilePlace& place) {
    if (stream_read(&byte, 1, reader.stream) != 1) return fail_inside(reader, place);
    return true;
}

bool reader_seek(ModuleReader& reader, int64_t position, const FilePlace& place) {
    // A position outside 0..size fails before seeking; the seek itself is then checked by reading
    // the position back.
    if (position < 0 || position > reader.size) return fail_inside(reader, place);
    stream_seek(reader.stream, static_cast<int32_t>(position), STREAM_SEEK_START);
    if (stream_tell(reader.stream) != position) return fail_inside(reader, place);
    return true;
}

bool reader_skip(ModuleReader& reader, int64_t count, const FilePlace& place) {
    // Skipping nothing succeeds at once, even at the end; a negative count fails.
    if (count == 0) return true;
    int64_t target = reader_position(reader) + count;
    if (count < 0 || target > reader.size) return fail_inside(reader, place);
    stream_seek(reader.stream, static_cast<int32_t>(count), STREAM_SEEK_CURRENT);
    if (stream_tell(reader.stream) != target) return fail_inside(reader, place);
    return true;
}

int64_t reader_position(const ModuleReader& reader) {
    return stream_tell(reader.stream);
}

int64_t reader_remaining(const ModuleReader& reader) {
    return reader.size - reader_position(reader);
}
