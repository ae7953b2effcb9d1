// korvex --info: what a module says about itself, as text.
#pragma once

#include <string>

#include "korvex/korvex.h"

// Title, tracker, channels, orders, patterns, instruments, samples, frequency mode, default
// speed and BPM, and the length in real time (the audio `korvex FILE --render` writes), one per
// line.
std::string module_info_text(const std::string& path, const korvex_song* song);
