// Stands in for the embedded module until the song is composed: an empty blob.
#include "data/embedded_module.h"

const uint8_t embedded_module[1] = {0};
const int32_t embedded_module_size = 0;
