// Loading test modules from bytes through the program's memory stream callbacks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/memory_stream.h"
#include "player/player.h"
#include "replay/module_loader.h"

struct SongDeleter {
    void operator()(Song* song) const { song_free(song); }
};
using SongPtr = std::unique_ptr<Song, SongDeleter>;

// Registers the memory stream callbacks over blobs named by their MemoryBlob.
inline void use_blob_callbacks() {
    player_set_file_callbacks(memstream_open_blob, memstream_close, memstream_read, memstream_seek,
                              memstream_tell);
}

// Loads a module from `bytes`; null on failure, with the loader's reason in `reason`.
inline SongPtr load_module(const std::vector<uint8_t>& bytes, std::string* reason = nullptr,
                           SampleLoadHook hook = nullptr) {
    use_blob_callbacks();
    MemoryBlob blob{bytes.data(), static_cast<int32_t>(bytes.size())};
    std::string why;
    Song* song = song_create(&blob, hook, why);
    if (reason) *reason = why;
    return SongPtr(song);
}
