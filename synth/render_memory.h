// Memory for a render run, taken from the system in one block. On Linux a block of 2 MB or more
// lies in 2 MB pages where the system offers them: a run touches some 20 MB that no one has
// touched before, and on some machines each fresh 4 KB page costs a fault of tens of
// microseconds, more than the rendering of its samples.
#pragma once

#include <cstddef>
#include <memory>

// A zero-filled block of `bytes` bytes (at least 1), aligned to 64 bytes, returned to the
// system when its last share goes; null when the system has no memory for it.
std::shared_ptr<void> memory_block_make(size_t bytes);
