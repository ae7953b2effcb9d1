// The public loaders: from a path, from memory, through the caller's callbacks, and the
// built-in song; the song's description and release.

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "library/api_records.h"
#include "library/program_song.h"
#include "synth/embedded_render_program.h"
#include "data/embedded_module.h"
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

// Plays a performance of `song` by `rules` without mixing, to the block with which it is over,
// and gives that block's position. Song time, the song's end and the count of blocks do not
// depend on what the voices play: ticks and block cuts alone. The rules must end it: a limit,
// or the six hours of audio after which a performance to the song's end stops.
korvex_position skip_performance(const Song& song, PerformanceRules rules, int64_t& blocks,
                                 const PlayerSettings& settings = {}) {
    auto player = std::make_unique<Player>();
    player_start(*player, song, rules, settings);
    korvex_position at{};
    while (!at.ended)
        at = player_skip_block(*player);
    blocks = player->blocks;
    return at;
}

struct SongEnd {
    uint32_t time_ms;
    int64_t blocks;
};

// To the song's end, looping or not: a song without an end is as long as six hours of audio.
// Found once for a song, whichever thread asks first.
SongEnd song_end(const korvex_song& song) {
    std::call_once(song.end_found, [&song] {
        int64_t blocks = 0;
        song.end_time_ms = skip_performance(*song.song, performance_rules(0, false), blocks).time_ms;
        song.end_blocks = blocks;
    });
    return {song.end_time_ms, song.end_blocks};
}

// Loads through `callbacks`, with a program's sounds when `synthesis` is given, turning a
// failure of memory into a reason; the song keeps the loader's warning.
korvex_song* load(const FileCallbacks& callbacks, const void* source,
                  const SongSynthesis* synthesis, char* error, size_t error_size) {
    std::string reason;
    std::string warning;
    try {
        std::vector<uint8_t> filled_bits;
        SongSynthesis told = synthesis ? *synthesis : SongSynthesis{};
        told.filled_bits = &filled_bits;
        Song* song = synthesis ? program_song_load(told, callbacks, source, reason, warning)
                               : song_create(callbacks, source, {}, &reason, &warning);
        korvex_song* handle = api_wrap_song(song, reason, error, error_size);
        if (handle != nullptr) {
            handle->warning = std::move(warning);
            handle->synthesized = synthesis != nullptr;
            handle->filled_bits = std::move(filled_bits);
        }
        return handle;
    } catch (const std::bad_alloc&) {
        api_report_error("out of memory", error, error_size);
        return nullptr;
    }
}

// The loader counts a module's bytes in 32 bits: larger modules are refused, and say so.
bool module_size_loadable(uint64_t size, char* error, size_t error_size) {
    if (size <= static_cast<uint64_t>(INT32_MAX)) return true;
    api_report_error("module larger than 2 GB", error, error_size);
    return false;
}

// Checks a path before the loader opens it: the system's reason first (missing, not allowed,
// ...) and a file too large, since the loader could only say that the module cannot be
// opened; and only a regular file is opened at all (a FIFO without a writer or a device would block
// the open or never end). False with the reason.
bool path_loadable(const char* path, char* error, size_t error_size) {
    if (path == nullptr) {
        api_report_error("no path given", error, error_size);
        return false;
    }
    FileKind kind = file_kind(path);
    if (kind == FileKind::missing) {
        api_report_error(std::strerror(errno), error, error_size);
        return false;
    }
    if (kind != FileKind::regular) {
        api_report_error(kind == FileKind::folder ? "a folder, not a module file"
                                                  : "not a regular file",
                         error, error_size);
        return false;
    }
    std::FILE* probe = file_open_read(path);
    if (probe == nullptr) {
        api_report_error(std::strerror(errno), error, error_size);
        return false;
    }
    // Looked at again once open: the path may have been given to something else meanwhile.
    int64_t size = file_size(probe);
    std::fclose(probe);
    if (size < 0) {
        api_report_error("not a regular file", error, error_size);
        return false;
    }
    return module_size_loadable(size, error, error_size);
}

// The loader reads the caller's bytes during the call only; the song copies what it keeps.
bool memory_loadable(const void* data, size_t size, char* error, size_t error_size) {
    if (data == nullptr) {
        api_report_error("no module data given", error, error_size);
        return false;
    }
    return module_size_loadable(size, error, error_size);
}

bool program_given(const korvex_program* program, char* error, size_t error_size) {
    if (program == nullptr) api_report_error("no program given", error, error_size);
    return program != nullptr;
}

// Korvex's own module with `data`'s sounds, each sample keeping the module's length.
korvex_song* load_builtin(const ProgramData& data, const korvex_builtin_callbacks* callbacks,
                          char* error, size_t error_size) {
    SongSynthesis synthesis{&data, false, callbacks};
    MemoryBlob blob{embedded_module, embedded_module_size};
    korvex_song* handle = load(MEMORY_STREAM_CALLBACKS, &blob, &synthesis, error, error_size);
    if (handle != nullptr) handle->builtin = true;
    return handle;
}

} // namespace

extern "C" {

const char* korvex_version(void) {
    return KORVEX_VERSION_STRING;
}

int korvex_song_could_start(const void* data, size_t size) {
    if (data == nullptr) return size == 0 ? 1 : 0;
    return module_could_start(static_cast<const uint8_t*>(data), size) ? 1 : 0;
}

korvex_song* korvex_song_load_file(const char* path, char* error, size_t error_size) {
    if (!path_loadable(path, error, error_size)) return nullptr;
    return load(FILE_STREAM_CALLBACKS, path, nullptr, error, error_size);
}

korvex_song* korvex_song_load_memory(const void* data, size_t size, char* error,
                                     size_t error_size) {
    if (!memory_loadable(data, size, error, error_size)) return nullptr;
    MemoryBlob blob{static_cast<const uint8_t*>(data), static_cast<int32_t>(size)};
    return load(MEMORY_STREAM_CALLBACKS, &blob, nullptr, error, error_size);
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
    return load(own, source, nullptr, error, error_size);
}

korvex_song* korvex_song_load_builtin(const korvex_builtin_callbacks* callbacks, char* error,
                                      size_t error_size) {
    try {
        return load_builtin(embedded_program_data(), callbacks, error, error_size);
    } catch (const std::bad_alloc&) {
        api_report_error("out of memory", error, error_size);
        return nullptr;
    }
}

korvex_song* korvex_song_load_builtin_with(const korvex_program* program,
                                           const korvex_builtin_callbacks* callbacks, char* error,
                                           size_t error_size) {
    if (!program_given(program, error, error_size)) return nullptr;
    return load_builtin(program->data, callbacks, error, error_size);
}

korvex_song* korvex_song_load_file_with(const char* path, const korvex_program* program,
                                        const korvex_builtin_callbacks* callbacks, char* error,
                                        size_t error_size) {
    if (!program_given(program, error, error_size)) return nullptr;
    if (!path_loadable(path, error, error_size)) return nullptr;
    SongSynthesis synthesis{&program->data, true, callbacks};
    return load(FILE_STREAM_CALLBACKS, path, &synthesis, error, error_size);
}

korvex_song* korvex_song_load_memory_with(const void* data, size_t size,
                                          const korvex_program* program,
                                          const korvex_builtin_callbacks* callbacks, char* error,
                                          size_t error_size) {
    if (!program_given(program, error, error_size)) return nullptr;
    if (!memory_loadable(data, size, error, error_size)) return nullptr;
    MemoryBlob blob{static_cast<const uint8_t*>(data), static_cast<int32_t>(size)};
    SongSynthesis synthesis{&program->data, true, callbacks};
    return load(MEMORY_STREAM_CALLBACKS, &blob, &synthesis, error, error_size);
}

void korvex_song_free(korvex_song* song) {
    if (song == nullptr) return;
    song_free(song->song);
    delete song;
}

const char* korvex_song_format(const korvex_song* song) {
    return song != nullptr ? song->song->format : "";
}

const char* korvex_song_warning(const korvex_song* song) {
    return song != nullptr ? song->warning.c_str() : "";
}

uint32_t korvex_song_duration_ms(const korvex_song* song) {
    if (song == nullptr) return 0;
    try {
        return song_end(*song).time_ms;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

uint64_t korvex_song_length_frames(const korvex_song* song) {
    return korvex_song_length_frames_with(song, nullptr);
}

uint64_t korvex_song_length_frames_with(const korvex_song* song,
                                        const korvex_player_options* options) {
    if (song == nullptr) return 0;
    korvex_player_options chosen;
    korvex_player_options_default(song, &chosen);
    if (options != nullptr) {
        if (korvex_player_options_check(options) != KORVEX_OK) return 0;
        std::memcpy(&chosen, options, std::min(options->size, sizeof chosen));
    }
    // Looping with no time limit never ends: its length is one pass to the song's end.
    if (chosen.seconds == 0) chosen.loop = 0;
    PlayerSettings settings;
    api_player_settings(chosen, settings);
    try {
        // A module played to its end at the usual rate is the song's end, found once; other
        // rates and the built-in song's performance have rules of their own.
        int64_t blocks = 0;
        if (chosen.seconds == 0 && chosen.loop == 0 && settings.rate == MIX_RATE)
            blocks = song_end(*song).blocks;
        else
            skip_performance(*song->song, performance_rules(chosen.seconds, chosen.loop != 0),
                             blocks, settings);
        return static_cast<uint64_t>(blocks) * static_cast<uint64_t>(block_frames_at(settings.rate));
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
