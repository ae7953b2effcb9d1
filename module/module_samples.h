// Reading a sample's header and its data: 8-bit widening, delta decoding, 4-bit ADPCM, the
// loop guard, and data that the file lacks.
#pragma once

#include <cstdint>

#include "module/song.h"

// Spare values after a sample's data, for the mixer's interpolation past the end or the loop.
constexpr uint32_t SAMPLE_GUARD_VALUES = 8;

struct ModuleReader;
struct FilePlace;

// How a sample's data is stored in the file.
struct StoredSampleData {
    uint32_t bytes; // its size in the file
    bool adpcm;     // 4-bit ADPCM: a table of 16 deltas, then two values a byte
    bool plain = false; // the values as they are (MOD), not delta coded (XM)
    bool sole = false;  // its instrument's only sample: messages name it by the instrument
};

// Reads one 40-byte sample header into `sample` and brings its lengths to samples; `stored`
// receives how the sample's data is stored.
bool module_read_sample_header(ModuleReader& reader, Sample& sample, StoredSampleData& stored,
                               const FilePlace& place);

// Fills the data of sample `sample_index` of instrument `instrument_index` (both from 0): from
// the hook if there is one (the stored data is skipped), else from the stream. Leaves the
// stream past the stored data. Where the file ends inside the data (or has ended before it),
// the reader ends there and the values from there on are 0; the sample keeps its length as
// long as the silence the reader may still give covers the missing values, else it ends where
// its data does. False only when the load cannot go on.
bool module_load_sample_data(ModuleReader& reader, Sample& sample, const StoredSampleData& stored,
                             int instrument_index, int sample_index);

// Writes the value just past a sample's loop that the interpolation reads there: the loop's
// first value (forward) or its last (ping-pong); nothing for a sample without a loop.
void module_write_sample_guard(Sample& sample);
