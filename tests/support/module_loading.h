// Loading test modules from bytes through the memory stream callbacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "module/memory_stream.h"
#include "module/module_loader.h"

struct SongDeleter {
    void operator()(Song* song) const { song_free(song); }
};
using SongPtr = std::unique_ptr<Song, SongDeleter>;

// Loads a module from `bytes`; null on failure, with the loader's reason in `reason`; on
// success, the loader's warning (or "") in `warning`.
inline SongPtr load_module(const std::vector<uint8_t>& bytes, std::string* reason = nullptr,
                           SampleLoadHook hook = {}, std::string* warning = nullptr) {
    MemoryBlob blob{bytes.data(), static_cast<int32_t>(bytes.size())};
    std::string why;
    std::string overlooked = "(not set by the loader)";
    Song* song = song_create(MEMORY_STREAM_CALLBACKS, &blob, hook, &why, &overlooked);
    if (reason) *reason = why;
    if (warning) *warning = song ? overlooked : "";
    return SongPtr(song);
}

// The first `size` bytes of `bytes`: a file cut short there.
inline std::vector<uint8_t> cut_to(const std::vector<uint8_t>& bytes, size_t size) {
    return {bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)};
}
