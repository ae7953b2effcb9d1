// File callbacks over a module file on disk.
#include "module/file_stream.h"

#include <cstdlib>

#include "module/stream_position.h"
#include "platform/files.h"

void* filestream_open(const void* name) {
    std::FILE* file = file_open_read(static_cast<const char*>(name));
    if (!file) return nullptr;
    // Only regular files have a size to clamp against (not directories, pipes or devices).
    int64_t size = file_size(file);
    if (size < 0 || size > INT32_MAX) {
        std::fclose(file);
        return nullptr;
    }
    auto* stream = static_cast<FileStream*>(std::calloc(1, sizeof(FileStream)));
    if (!stream) {
        std::fclose(file);
        return nullptr;
    }
    stream->file = file;
    stream->size = static_cast<int32_t>(size);
    stream->file_at = 0;
    return stream;
}

void filestream_close(void* stream) {
    auto* s = static_cast<FileStream*>(stream);
    std::fclose(s->file);
    std::free(s);
}

int32_t filestream_read(uint8_t* dst, int32_t length, void* stream) {
    auto* s = static_cast<FileStream*>(stream);
    length = stream_read_length(s->position, length, s->size);
    if (length <= 0) return 0;
    // The loader reads mostly in sequence: the file is moved only when a seek left it elsewhere,
    // so that sequential reads come from the stdio buffer without a system call each.
    if (s->file_at != s->position) {
        if (std::fseek(s->file, s->position, SEEK_SET) != 0) {
            s->file_at = -1;
            return 0;
        }
        s->file_at = s->position;
    }
    // A file that shrank since it was opened yields fewer bytes: count only those.
    auto copied = static_cast<int32_t>(std::fread(dst, 1, static_cast<size_t>(length), s->file));
    s->position += copied;
    s->file_at = copied == length ? s->position : -1;
    return copied;
}

void* filestream_seek(void* stream, int32_t offset, int32_t mode) {
    auto* s = static_cast<FileStream*>(stream);
    s->position = stream_seek_position(s->position, s->size, offset, mode);
    return stream;
}

int32_t filestream_tell(void* stream) {
    return static_cast<FileStream*>(stream)->position;
}

const FileCallbacks FILE_STREAM_CALLBACKS = {filestream_open, filestream_close, filestream_read,
                                             filestream_seek, filestream_tell};
