// A small WAV writer, over the program's output files (renamed into place when complete, or
// written straight into a device, FIFO or standard output).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "driver/output_file.h"

constexpr uint16_t WAV_FORMAT_PCM = 1;
constexpr uint16_t WAV_FORMAT_IEEE_FLOAT = 3;

struct WavFormat {
    uint16_t format_tag;
    uint16_t channels;
    uint32_t sample_rate;
    uint16_t bits_per_sample;
};

constexpr WavFormat WAV_PCM16_STEREO = {WAV_FORMAT_PCM, 2, 44100, 16};

// The header's length: RIFF, the "fmt " chunk (18 bytes with the extension size for non-PCM
// formats), "fact" for non-PCM formats, and the "data" chunk's header. 44 bytes for PCM.
constexpr uint32_t wav_header_size(const WavFormat& format) {
    return format.format_tag == WAV_FORMAT_PCM ? 44 : 58;
}

// The most sample data one WAV file can hold: the RIFF size, which counts everything after its
// own 8 bytes, is 32-bit.
constexpr uint64_t wav_max_data_bytes(const WavFormat& format) {
    return 0xFFFFFFFFu - (wav_header_size(format) - 8);
}

// A stream's header gives these sizes (RIFF and data; a float file's frame count too): its
// length is not known when the header goes out, and the largest value tells a reader to read
// to the end of the stream, as streaming WAV writers do.
constexpr uint32_t WAV_STREAM_SIZE = 0xFFFFFFFFu;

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
