// Reading an XM module's patterns into unpacked cells.
#pragma once

struct ModuleReader;
struct Song;

// Reads the `stored_pattern_count` patterns that follow the header and adds the patterns the
// order table uses but the file lacks; sets `used_pattern_count` and `pattern_count`. A file
// that ends inside a pattern loads what it holds (the reader has then ended); false only when
// the load cannot go on.
bool xm_load_patterns(ModuleReader& reader, Song* song, int stored_pattern_count);
