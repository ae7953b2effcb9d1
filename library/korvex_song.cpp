// The public loaders: from a path, from memory, through the caller's callbacks, and the
// built-in song; the song's description and release.

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "library/api_records.h"
#include "library/builtin_song.h"
#include "module/file_stream.h"
#include "module/memory_stream.h"
#include "platform/files.h"
#include "module/module_loader.h"

void api_report_error(const std::string& reason, char* error, size_t error_size) {
    if (error == nullptr || error_size == 0) return;
    size_t length = std::min(reason.size(), error_size - 1);
    std::memcpy(error, reason.data(), length);
    error[length] = '\0';
}

korvex_song* api_wrap_song(Song* song, const std::string& reason, char* error, size_t error_size) {
    if (song == nullptr) {
        api_report_error(reason.empty() ? "cannot load the module" : reason, error, error_size);
        return nullptr;
    }
    auto* handle = new (std::nothrow) korvex_song{song, {}, false};
    if (handle == nullptr) {
        song_free(song);
        api_report_error("out of memory", error, error_size);
    }
    return handle;
}

namespace {

// Where the length of a song that never reaches its end is cut: a day of song time.
constexpr uint32_t DURATION_LIMIT_MS = 24 * 3600 * 1000;

// Loads through `callbacks`, turning a failure of memory into a reason; the song keeps the
// loader's warning.
korvex_song* load(const FileCallbacks& callbacks, const void* source, SampleLoadHook hook,
                  char* error, size_t error_size) {
    std::string reason;
    std::string warning;
    try {
        Song* song = song_create(callbacks, source, hook, &reason, &warning);
        korvex_song* handle = api_wrap_song(song, reason, error, error_size);
        if (handle != nullptr) handle->warning = std::move(warning);
        return handle;
    } catch (const std::bad_alloc&) {
        api_report_error("out of memory", error, error_size);
        return nullptr;
    }
}

} // namespace

extern "C" {

const char* korvex_version(void) {
    return KORVEX_VERSION_STRING;
}

korvex_song* korvex_song_load_file(const char* path, char* error, size_t error_size) {
    if (path == nullptr) {
        api_report_error("no path given", error, error_size);
        return nullptr;
    }
    // The system's reason first (missing, not allowed, ...): the loader could only say that the
    // module cannot be opened. Only a regular file is opened at all: a FIFO without a writer or a
    // device would block the open or never end.
    FileKind kind = file_kind(path);
    if (kind == FileKind::missing) {
        api_report_error(std::strerror(errno), error, error_size);
        return nullptr;
    }
    if (kind != FileKind::regular) {
        api_report_error(kind == FileKind::folder ? "a folder, not a module file"
                                                  : "not a regular file",
                         error, error_size);
        return nullptr;
    }
    std::FILE* probe = file_open_read(path);
    if (probe == nullptr) {
        api_report_error(std::strerror(errno), error, error_size);
        return nullptr;
    }
    std::fclose(probe);
    return load(FILE_STREAM_CALLBACKS, path, {}, error, error_size);
}

korvex_song* korvex_song_load_memory(const void* data, size_t size, char* error,
                                     size_t error_size) {
    if (data == nullptr) {
        api_report_error("no module data given", error, error_size);
        return nullptr;
    }
    if (size > INT32_MAX) {
        api_report_error("module larger than 2 GB", error, error_size);
        return nullptr;
    }
    // The loader copies everything it keeps: the caller's bytes are read during the call only.
    MemoryBlob blob{static_cast<const uint8_t*>(data), static_cast<int32_t>(size)};
    return load(MEMORY_STREAM_CALLBACKS, &blob, {}, error, error_size);
}

korvex_song* korvex_song_load_callbacks(const korvex_file_callbacks* callbacks, const void* source,
                                        char* error, size_t error_size) {
    if (callbacks == nullptr) {
        api_report_error("no file callbacks given", error, error_size);
        return nullptr;
    }
    FileCallbacks own{callbacks->open, callbacks->close, callbacks->read, callbacks->seek,
                      callbacks->tell};
    if (!file_callbacks_complete(own)) {
        api_report_error("a file callback is missing", error, error_size);
        return nullptr;
    }
    return load(own, source, {}, error, error_size);
}

korvex_song* korvex_song_load_builtin(const korvex_builtin_callbacks* callbacks, char* error,
                                      size_t error_size) {
    std::string reason;
    try {
        Song* song = builtin_song_load(callbacks, reason);
        korvex_song* handle = api_wrap_song(song, reason, error, error_size);
        if (handle != nullptr) handle->builtin = true;
        return handle;
    } catch (const std::bad_alloc&) {
        api_report_error("out of memory", error, error_size);
        return nullptr;
    }
}

void korvex_song_free(korvex_song* song) {
    if (song == nullptr) return;
    song_free(song->song);
    delete song;
}

const char* korvex_song_warning(const korvex_song* song) {
    return song != nullptr ? song->warning.c_str() : "";
}

uint32_t korvex_song_duration_ms(const korvex_song* song) {
    if (song == nullptr) return 0;
    try {
        auto player = std::make_unique<Player>();
        player_start(*player, *song->song);
        // Song time does not depend on what the voices play: ticks and block cuts alone.
        for (;;) {
            korvex_position at = player_skip_block(*player);
            if (at.ended) return at.time_ms;
            // A song without an end (no rows at all) is as long as it has been played.
            if (at.time_ms >= DURATION_LIMIT_MS) return at.time_ms;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int korvex_song_get_info(const korvex_song* song, korvex_song_info* info) {
    if (song == nullptr || info == nullptr) return 0;
    const Song& s = *song->song;
    *info = {};
    std::memcpy(info->title, s.title, sizeof s.title);
    std::memcpy(info->tracker, s.tracker, sizeof s.tracker);
    info->channels = s.channel_count;
    info->orders = s.song_length;
    info->patterns = s.pattern_count;
    info->instruments = s.instrument_count;
    for (int i = 0; i < s.instrument_count; i++)
        info->samples += static_cast<int>(s.instruments[i].sample_count);
    info->linear_frequencies = (s.flags & SONG_LINEAR_FREQUENCIES) != 0;
    info->default_speed = s.default_speed;
    info->default_bpm = s.default_bpm;
    return 1;
}

} // extern "C"
