// Reading a MOD module (ProTracker and its relatives, 1 to 32 channels, and the 15-sample
// Soundtracker original) into the song model, as FastTracker 2 plays such files: Amiga
// frequencies, one sample an instrument, no envelopes, speed 6 at 125 BPM, each channel
// panned hard left or right (left, right, right, left, ...).
#pragma once

#include <cstddef>
#include <cstdint>

struct ModuleReader;
struct Song;

// What the start of a MOD file says about its layout.
struct ModFormat {
    int sample_count;  // 31, or 15 for the original without a signature
    int channel_count; // 1..32
    // Startrekker's 8 channels: each pattern stored as two of 4 channels, side by side.
    bool pattern_pairs;
    char signature[5]; // as stored; empty for the 15-sample original
};

// The bytes a MOD's layout is told by: up to its signature, or its first pattern when it has
// none.
constexpr size_t MOD_RECOGNISE_BYTES = 1084;

// Whether the `size` bytes at the start of a file are a MOD's (a signature that names the
// channels at offset 1080, or the header of a 15-sample original that makes sense as one);
// fills `format` when they are. `file_size` is the whole file's, for the 15-sample original,
// whose patterns must all be in the file.
bool mod_recognise(const uint8_t* bytes, size_t size, int64_t file_size, ModFormat& format);

// False once these `size` first bytes of a file cannot start a MOD; true while they can (or
// are too few to tell).
bool mod_could_start(const uint8_t* bytes, size_t size);

// Loads the MOD of `format` from the start of the reader's stream into `song`. A file that
// ends inside the patterns or the sample data loads with what it holds and a warning.
bool mod_load(ModuleReader& reader, Song* song, const ModFormat& format);
