// A loaded song described for the XM writer: the song as a module file that other trackers
// play, with the sounds its samples hold now (synthesized ones included).
#pragma once

#include "module/song.h"
#include "module/xm_writer.h"

// The whole song: header, every pattern, every instrument with its samples' values.
XmModule xm_export_module(const Song& song);

// One instrument with its samples, as a module stores it (and an instrument file).
XmInstrument xm_export_instrument(const Instrument& instrument);
