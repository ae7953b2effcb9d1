// The shared empty instrument and sample.
#include "module/song.h"

const Instrument empty_instrument{};
const Sample empty_sample{};
