// korvex --render: the performance rendered offline into a 16-bit stereo WAV file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "driver/wav_file.h"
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

// True unless the output is one of the input modules: the same file (device and inode) through
// any name, hard link or symlink; "-" is standard output as it is set up, and as an input
// standard input when it is a regular file. Otherwise false with a one-line `error`. Inputs
// that do not exist are left to the loader. Checked before any work.
bool render_output_distinct(const std::string& output_path,
                            const std::vector<std::string>& input_paths, std::string& error);

// Opens the output WAV before any work, so that a path that cannot take it fails at once; the
// unfinished file never outlives the program (see output_file.h). A device, FIFO or "-"
// (standard output) is written straight into; opening a FIFO waits for its reader.
// The file's header gives `rate` frames a second.
bool render_command_open(WavWriter& wav, const std::string& path, int rate, std::string& error);

// Gives up an opened output (the song could not be loaded).
void render_command_abandon(WavWriter& wav);

// Renders a performance of `song` with `options` from its start block by block, exactly as the
// device would play it, until and including the block with which it is over, into `wav`, with
// the channels of `muted` (bit c: channel c + 1) silent;
// completes the file or removes it, and frees the song. Progress goes to standard error. False
// with a one-line `error` when the file cannot be written.
bool render_command_run(korvex_song* song, WavWriter& wav, const korvex_player_options& options,
                        uint32_t muted, std::string& error);
