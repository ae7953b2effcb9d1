// The XM module compiled into the program.
#pragma once

#include <cstdint>

extern const uint8_t embedded_module[];
extern const int32_t embedded_module_size;
