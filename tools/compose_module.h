// The module the compose tool writes: a Score and its sample values as the XM writer's
// description.
#pragma once

#include <cstdint>
#include <vector>

#include "module/xm_writer.h"
#include "tools/score.h"

// `sample_values[i]` holds instrument i's sample, `length` values (missing values are 0). The
// module has the score's title, a whole order table, packed patterns (no data for an empty
// one), one 16-bit sample per instrument whose length is not 0 and none for the others, and
// each instrument's name on the instrument and on its sample.
XmModule compose_module(const Score& score, const std::vector<std::vector<int16_t>>& sample_values);
