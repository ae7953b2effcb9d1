// The one playback engine of the process.
#include "player/playback_engine.h"

PlaybackEngine engine;
