// WAV files: the header before the sample data, completed at the end where the output can be
// gone back to.
#include "driver/wav_file.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files.h"

// The sample data is handed over in memory order and WAV is little-endian.
static_assert(std::endian::native == std::endian::little);

bool wav_writer_open_output(WavWriter& writer, const Output& output, const WavFormat& format,
                            std::string& error) {
    // Starting from an empty writer makes data_bytes count from zero, even for a writer used
    // before.
    writer = WavWriter{};
    writer.format = format;
    if (!output_file_open(writer.out, output, error)) return false;
    // The stream's header: a file's sizes are filled in by wav_writer_finish, and its length
    // does not change.
    WavHeader head = wav_header(format, 0, false);
    return output_file_write(writer.out, head.bytes, head.size, error);
}

bool wav_writer_open(WavWriter& writer, const std::string& path, const WavFormat& format,
                     std::string& error, OutputNaming naming) {
    Output output;
    return output_find(path, output, error, naming) &&
           wav_writer_open_output(writer, output, format, error);
}

bool wav_writer_append(WavWriter& writer, const void* data, size_t byte_count, std::string& error) {
    // The limit is checked before anything is written, so the data never grows past what the
    // format's header can state; on that failure the output is already abandoned for the caller.
    if (writer.data_bytes + byte_count > wav_max_data_bytes(writer.format)) {
        error = "cannot write " + writer.out.name + ": too much audio for one WAV file";
        wav_writer_abandon(writer);
        return false;
    }
    if (!output_file_write(writer.out, data, byte_count, error)) return false;
    // data_bytes counts only bytes that were written; wav_writer_finish puts it in the header.
    writer.data_bytes += byte_count;
    return true;
}

bool wav_writer_finish(WavWriter& writer, std::string& error) {
    OutputFile& out = writer.out;
    // Only an output with a known start can be sought back to; for any other, the header written
    // at open stays as it is.
    if (out.start >= 0) {
        WavHeader head = wav_header(writer.format, writer.data_bytes, true);
        // The end of the data, where the file is left before closing: with start 0, a 44-byte
        // header and 1000 data bytes, end is 1044.
        auto end = static_cast<int64_t>(out.start + head.size + writer.data_bytes);
        // Buffered sample data must reach the file before seeking back, or it could be written
        // after the header at the wrong place.
        if (std::fflush(out.file) != 0 || !file_seek(out.file, out.start) ||
            std::fwrite(head.bytes, 1, head.size, out.file) != head.size ||
            !file_seek(out.file, end)) {
            error = output_failure(out.name, "write");
            output_file_abandon(out);
            return false;
        }
    }
    return output_file_close(out, error);
}

void wav_writer_abandon(WavWriter& writer) {
    output_file_abandon(writer.out);
}

bool wav_file_write(const std::string& path, const WavFormat& format, const void* data,
                    size_t byte_count, std::string& error, OutputNaming naming) {
    WavWriter writer;
    // Each step runs only if the one before it succeeded, and `error` holds the reason of the step
    // that failed.
    return wav_writer_open(writer, path, format, error, naming) &&
           wav_writer_append(writer, data, byte_count, error) && wav_writer_finish(writer, error);
}

bool wav_file_write_doubles(const std::string& path, const double* samples, size_t count,
                            std::string& error, OutputNaming naming) {
    static_assert(sizeof(double) == 8);
    // Count is in samples, 8 bytes each: 100 doubles give 800 bytes of data.
    return wav_file_write(path, {WAV_FORMAT_IEEE_FLOAT, 1, 44100, 64}, samples,
                          count * sizeof(double), error, naming);
}

bool wav_file_write_pcm16_stereo(const std::string& path, const int16_t* frames, size_t frame_count,
                                 std::string& error) {
    // Two 16-bit samples per frame: 1000 frames give 4000 bytes.
    return wav_file_write(path, WAV_PCM16_STEREO, frames, frame_count * 2 * sizeof(int16_t), error);
}
