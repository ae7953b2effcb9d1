// A small WAV writer, over the program's output files (renamed into place when complete, or
// written straight into a device, FIFO or standard output).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "driver/output_file.h"
#include "face/wav_format.h"

// A WAV file being written: sample data appended as it comes (an offline render need not hold
// the whole performance in memory), the header completed at the end wherever the writer can
// go back to it.
struct WavWriter {
    OutputFile out;
    WavFormat format = {};
    uint64_t data_bytes = 0;
};

// Each returns false with a one-line reason in `error` on failure; after a failure of append or
// finish no temporary is left behind. Open fails at once for a path that cannot take the file
// (a folder, a missing folder, no write permission). Opening a FIFO waits for its reader.
bool wav_writer_open_output(WavWriter& writer, const Output& output, const WavFormat& format,
                            std::string& error);
// output_find, then wav_writer_open_output.
bool wav_writer_open(WavWriter& writer, const std::string& path, const WavFormat& format,
                     std::string& error, OutputNaming naming = OutputNaming::given);
bool wav_writer_append(WavWriter& writer, const void* data, size_t byte_count, std::string& error);
bool wav_writer_finish(WavWriter& writer, std::string& error);
// Gives up an open output: closes it and removes the temporary.
void wav_writer_abandon(WavWriter& writer);

// Writes `byte_count` bytes of interleaved little-endian sample data with a header for
// `format`. On failure returns false and sets `error` to a one-line reason.
bool wav_file_write(const std::string& path, const WavFormat& format, const void* data,
                    size_t byte_count, std::string& error,
                    OutputNaming naming = OutputNaming::given);

// Mono, 44100 Hz, 64-bit IEEE float: the exact doubles.
bool wav_file_write_doubles(const std::string& path, const double* samples, size_t count,
                            std::string& error, OutputNaming naming = OutputNaming::given);

// Stereo, 44100 Hz, 16-bit PCM: `frame_count` interleaved left/right pairs.
bool wav_file_write_pcm16_stereo(const std::string& path, const int16_t* frames, size_t frame_count,
                                 std::string& error);
