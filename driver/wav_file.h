// A small WAV writer. A regular file goes to a temporary name in the target's folder and is
// renamed into place only when complete, so no half-written file is ever left behind; a device,
// FIFO or pipe (and "-", standard output) is written straight into, never replaced.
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

// What an output path names, and so how a WAV is written there.
enum class WavOutputKind {
    file,            // a new path or a regular file: temporary beside it, renamed into place
    stream,          // a character device or FIFO: opened and written straight into
    standard_output, // "-": the program's standard output, written straight into
};

// An output path resolved: symlinks followed to what they point at.
struct WavOutput {
    WavOutputKind kind = WavOutputKind::file;
    std::string name; // the path as given ("standard output" for "-"), for messages
    std::string path; // the path written: for a file, the last link's target
};

// A WAV file being written: sample data appended as it comes (an offline render need not hold
// the whole performance in memory), the header completed at the end wherever the writer can
// go back to it.
struct WavWriter {
    std::string name;      // the output as given, for messages
    std::string path;      // where the complete file goes (a file only)
    std::string temporary; // where it is written meanwhile; empty when written straight in
    std::FILE* file = nullptr;
    bool owns_file = false; // false for standard output, which stays open
    int64_t header_at = -1; // where the header starts, when the writer can seek back to it
    WavFormat format = {};
    uint64_t data_bytes = 0;
};

// Finds what `path` names, following symlinks. Fails with a one-line reason for a folder, a
// block device, a socket, or a chain of links that does not end.
bool wav_output_find(const std::string& path, WavOutput& output, std::string& error);

// Each returns false with a one-line reason in `error` on failure; after a failure of append or
// finish no temporary is left behind. Open fails at once for a path that cannot take the file
// (a folder, a missing folder, no write permission). Opening a FIFO waits for its reader.
bool wav_writer_open_output(WavWriter& writer, const WavOutput& output, const WavFormat& format,
                            std::string& error);
// wav_output_find, then wav_writer_open_output.
bool wav_writer_open(WavWriter& writer, const std::string& path, const WavFormat& format,
                     std::string& error);
bool wav_writer_append(WavWriter& writer, const void* data, size_t byte_count, std::string& error);
bool wav_writer_finish(WavWriter& writer, std::string& error);
// Gives up an open output: closes it and removes the temporary.
void wav_writer_abandon(WavWriter& writer);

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

// Whether writing a WAV file to `path` may replace what is there: nothing, an empty file, a WAV
// file (it starts "RIFF" ... "WAVE"), or what is not a regular file (a device, a FIFO: written
// through). Anything else, a module given in the wrong place say, is refused with a one-line
// `error`.
bool wav_file_replaceable(const std::string& path, std::string& error);
