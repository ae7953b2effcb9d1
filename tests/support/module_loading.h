// Loading test modules from bytes through the memory stream callbacks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "library/memory_stream.h"
#include "replay/module_loader.h"

struct SongDeleter {
    void operator()(Song* song) const { song_free(song); }
};
using SongPtr = std::unique_ptr<Song, SongDeleter>;

// Loads a module from `bytes`; null on failure, with the loader's reason in `reason`.
inline SongPtr load_module(const std::vector<uint8_t>& bytes, std::string* reason = nullptr,
                           SampleLoadHook hook = {}) {
    MemoryBlob blob{bytes.data(), static_cast<int32_t>(bytes.size())};
    std::string why;
    Song* song = song_create(MEMORY_STREAM_CALLBACKS, &blob, hook, &why);
    if (reason) *reason = why;
    return SongPtr(song);
}
