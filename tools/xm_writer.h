// Writing a Score and its sample values as the bytes of an XM module.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/score.h"

// `sample_values[i]` holds instrument i's sample, `length` values (missing values are 0). The
// result is a complete module: a 276-byte header, packed patterns, one instrument header with
// one sample header per instrument (none when its length is 0), and delta-coded 16-bit data.
std::vector<uint8_t> xm_write(const Score& score,
                              const std::vector<std::vector<int16_t>>& sample_values);
