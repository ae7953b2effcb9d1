// Reading an XM module's instruments, their sample headers and their sample data.
#pragma once

struct ModuleReader;
struct Song;

// Reads `instrument_count` instruments starting at the stream's position.
bool xm_load_instruments(ModuleReader& reader, Song* song);
