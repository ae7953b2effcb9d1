// The shared empty instrument and sample.
#include "replay/song.h"

const Instrument empty_instrument{};
const Sample empty_sample{};
