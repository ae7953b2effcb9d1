// Reading a sample's header and its data: 8-bit widening, delta decoding and the loop guard.
#pragma once

#include "replay/song.h"

struct ModuleReader;
struct FilePlace;

// Reads one 40-byte sample header into `sample` and brings its lengths to samples;
// `stored_bytes` receives the size of the sample's data in the file.
bool module_read_sample_header(ModuleReader& reader, Sample& sample, uint32_t& stored_bytes,
                               const FilePlace& place);

// Fills the data of sample `sample_index` of instrument `instrument_index` (both from 0): from
// the hook if there is one (the stored data is skipped), else from the stream. Leaves the
// stream `stored_bytes` further on.
bool module_load_sample_data(ModuleReader& reader, Sample& sample, uint32_t stored_bytes,
                             int instrument_index, int sample_index);
