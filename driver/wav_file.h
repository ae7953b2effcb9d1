// A small WAV writer: the whole file goes to a temporary name in the target's folder and is
// renamed into place only when complete, so no half-written file is ever left behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr uint16_t WAV_FORMAT_PCM = 1;
constexpr uint16_t WAV_FORMAT_IEEE_FLOAT = 3;

struct WavFormat {
    uint16_t format_tag;
    uint16_t channels;
    uint32_t sample_rate;
    uint16_t bits_per_sample;
};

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
