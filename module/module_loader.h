// Creating a Song from an XM or MOD module read through the file callbacks, and releasing it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "module/file_callbacks.h"
#include "module/song.h"

struct StreamHandle;

// Opens `source` through `callbacks` and loads it: an XM module, or a MOD. With a hook, the hook fills each sample's
// buffer in place of the stored data. Null on failure; with `reason`, also says why the load
// failed, in one line ("not an XM or MOD module", "file ends inside the header", "40 channels, at most
// 32"). A file that ends after its header loads with what it holds; with `warning`, a load
// that succeeds says in one line what it overlooked ("file ends inside sample 3 of instrument
// 7; the rest is silent", "instrument 1 has 23 samples; the first 16 are kept"), or leaves it
// empty. A file that ends where an instrument would start is complete: trackers leave out the
// empty instruments at the end of the list.
Song* song_create(const FileCallbacks& callbacks, const void* source, SampleLoadHook hook = {},
                  std::string* reason = nullptr, std::string* warning = nullptr);

// Fills `song` from an open stream positioned anywhere; false on failure.
bool song_load(Song* song, StreamHandle* stream, SampleLoadHook hook = {},
               std::string* reason = nullptr, std::string* warning = nullptr);

// Whether a file that starts with these `size` bytes (any number of them) can be a module the
// loader reads: false as soon as they cannot be, true while too few are given to tell.
bool module_could_start(const uint8_t* bytes, size_t size);

// Releases the song with everything it owns; false for a null song. Nothing may play it any
// more: stopping its playbacks is the caller's job.
bool song_free(Song* song);
