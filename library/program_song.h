// A song with synthesized instruments: a render program's run, then a module loaded with the
// samples of the instruments the program maps filled from its slots. Korvex's own song is one
// such song: its own program and the module compiled into the library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "korvex/korvex.h"
#include "module/file_callbacks.h"
#include "synth/program_data.h"

struct Song;

// How a module takes a program's sounds.
struct SongSynthesis {
    const ProgramData* program;
    // Each mapped sample takes its slot's length (a module of one's own); otherwise the samples
    // keep the module's lengths and are filled from the slot's start (Korvex's own song, whose
    // module was composed from these very slots).
    bool slot_lengths;
    const korvex_builtin_callbacks* report; // may be null: hears of each action, each sample
    // When not null, receives the bits each sample was filled at (8 or 16; 0 for a sample the
    // program left alone), at instrument * MAX_INSTRUMENT_SAMPLES + sample: refilling a sample
    // later gives what the load gave only when it is done at the same bits.
    std::vector<uint8_t>* filled_bits = nullptr;
};

// Runs the program and loads the module through `callbacks`; null on failure, with a one-line
// `reason`; `warning` receives what the load overlooked.
Song* program_song_load(const SongSynthesis& synthesis, const FileCallbacks& callbacks,
                        const void* source, std::string& reason, std::string& warning);
