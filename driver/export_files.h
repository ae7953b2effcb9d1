// Files for composing in another tracker: each rendered slot as a 64-bit float WAV (the exact
// doubles), a 16-bit WAV and a FastTracker 2 instrument (.xi); and a song as an XM module with
// its synthesized samples stored in it.
#pragma once

#include <string>

#include "korvex/korvex.h"

// DIR/slotNN.wav, DIR/slotNN-16bit.wav and DIR/slotNN.xi.
struct SlotFiles {
    std::string exact;
    std::string pcm16;
    std::string instrument;
};
SlotFiles slot_files(const std::string& dir, int slot);

// Whether every file a dump into `dir` may write can be replaced (see output_replaceable).
bool slot_files_replaceable(const std::string& dir, std::string& error);

// Writes the three files of every non-empty slot; the instrument files are named after the
// program's slot names ("slot NN" where it gives none). A link standing at one of these names
// is replaced itself, never followed. False after the first failure.
bool slot_files_write(const korvex_slots* slots, const korvex_program* program,
                      const std::string& dir, std::string& error);

// Writes `song` as an XM module to `path` ('-': standard output).
bool song_export_write(const korvex_song* song, const std::string& path, std::string& error);
