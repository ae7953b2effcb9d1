// The WAV file's format and header, as korvex writes it into a file and the web engine into
// memory: one description of the bytes before the samples.
#pragma once

#include <cstddef>
#include <cstdint>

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

struct WavHeader {
    uint8_t bytes[64];
    size_t size = 0;
};

// RIFF header, "fmt " chunk and the "data" chunk's header for `data_bytes` of samples. Non-PCM
// formats carry the extension size field and a "fact" chunk with the frame count, as readers of
// float WAVs expect. Without `sizes_known` every size is the stream's: the length is not known
// yet.
WavHeader wav_header(const WavFormat& format, uint64_t data_bytes, bool sizes_known);
