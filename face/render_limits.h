// How long one render may be: the longest --seconds whose render fits one WAV file, the same for
// korvex --render and the web renderer.
#pragma once

#include <cstdint>
#include <string>

#include "face/wav_format.h"
#include "korvex/korvex.h"

// The song time one block of the render adds, at least. A block is 884 frames (20.05 ms); the
// song time counts each piece of it between two ticks on its own, truncated to whole
// milliseconds. With ticks of at least 432 frames (110250 / 255: an Fxx effect sets at most
// 255 BPM) a block has at most four pieces, and the least they count is 18 ms (1 + 432 + 432
// + 19 frames: 0 + 9 + 9 + 0). The canonical song counts about 19.1 ms a block.
constexpr int32_t RENDER_MIN_MS_PER_BLOCK = 18;

// One block of the render in the file: 884 frames of 16-bit stereo, 3536 bytes.
constexpr uint64_t RENDER_BLOCK_BYTES = KORVEX_BLOCK_FRAMES * KORVEX_CHANNELS * sizeof(int16_t);

// The longest --seconds a render may be given. The render stops at the first block whose song
// time reaches the limit, so a limit of L ms takes at most ceil(L / 18) blocks of 3536 bytes;
// a WAV file holds 4294967259 bytes of 16-bit stereo after its 44-byte header: 1214640 blocks,
// 21863520 ms. Conservative: it holds for every song whose tempo stays at or below 255 BPM
// (the canonical song could go to about 23200 s); the writer still refuses past 4 GiB should
// a module's header set a faster tempo.
constexpr double RENDER_MAX_SECONDS = static_cast<double>(
    wav_max_data_bytes(WAV_PCM16_STEREO) / RENDER_BLOCK_BYTES * RENDER_MIN_MS_PER_BLOCK / 1000);

// True when a render of `seconds` of song time fits one WAV file; otherwise false with a
// one-line `error` that gives the limit. Checked before any work.
bool render_seconds_fit(double seconds, std::string& error);
