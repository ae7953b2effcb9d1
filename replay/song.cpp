// The shared empty instrument and sample.
#include "replay/song.h"

Instrument empty_instrument{};
Sample empty_sample{};
