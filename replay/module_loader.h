// Creating a Song from an XM module read through the file callbacks, and releasing it.
#pragma once

#include <string>

#include "replay/song.h"

struct StreamHandle;

// The first 17 bytes of every XM module.
constexpr char XM_MAGIC[] = "Extended Module: ";
constexpr int XM_MAGIC_LENGTH = 17;

// Opens `source` through the registered file callbacks and loads it. With a hook, the hook
// fills each sample's buffer in place of the stored data. Null on failure; the variant with
// `reason` also says why the load failed, in one line ("not an XM module",
// "file ends inside pattern 3", "40 channels, at most 32").
Song* song_create(const void* source, SampleLoadHook hook);
Song* song_create(const void* source, SampleLoadHook hook, std::string& reason);

// Fills `song` from an open stream positioned anywhere; false on failure.
bool song_load(Song* song, StreamHandle* stream);
bool song_load(Song* song, StreamHandle* stream, std::string& reason);

// Stops playback and releases the song with everything it owns; false for a null song.
bool song_free(Song* song);
