// A small WAV writer: the file goes to a temporary name in the target's folder and is renamed
// into place only when complete, so no half-written file is ever left behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

constexpr uint16_t WAV_FORMAT_PCM = 1;
constexpr uint16_t WAV_FORMAT_IEEE_FLOAT = 3;

struct WavFormat {
    uint16_t format_tag;
    uint16_t channels;
    uint32_t sample_rate;
    uint16_t bits_per_sample;
};

// A WAV file being written: sample data appended as it comes (an offline render need not hold
// the whole performance in memory), the header completed and the file renamed into place at
// the end.
struct WavWriter {
    std::string path;      // where the complete file goes
    std::string temporary; // where it is written meanwhile
    std::FILE* file = nullptr;
    WavFormat format = {};
    uint64_t data_bytes = 0;
};

// Each returns false with a one-line reason in `error` on failure; after a failure of append or
// finish nothing is left behind. Open fails at once for a path that cannot take the file
// (a folder, a missing folder, no write permission).
bool wav_writer_open(WavWriter& writer, const std::string& path, const WavFormat& format,
                     std::string& error);
bool wav_writer_append(WavWriter& writer, const void* data, size_t byte_count,
                       std::string& error);
bool wav_writer_finish(WavWriter& writer, std::string& error);
// Gives up an open file: closes it and removes the temporary.
void wav_writer_abandon(WavWriter& writer);

constexpr WavFormat WAV_PCM16_STEREO = {WAV_FORMAT_PCM, 2, 44100, 16};

// Writes `byte_count` bytes of interleaved little-endian sample data with a header for
// `format`. On failure returns false and sets `error` to a one-line reason.
bool wav_file_write(const std::string& path, const WavFormat& format, const void* data,
                    size_t byte_count, std::string& error);

// Mono, 44100 Hz, 64-bit IEEE float: the exact doubles.
bool wav_file_write_doubles(const std::string& path, const double* samples, size_t count,
                            std::string& error);

// Stereo, 44100 Hz, 16-bit PCM: `frame_count` interleaved left/right pairs.
bool wav_file_write_pcm16_stereo(const std::string& path, const int16_t* frames, size_t frame_count,
                                 std::string& error);
