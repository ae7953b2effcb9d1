// WAV files written whole to a temporary name, then renamed into place.
#include "driver/wav_file.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

// The sample data is handed over in memory order and WAV is little-endian.
static_assert(std::endian::native == std::endian::little);

namespace {

// A header is at most 58 bytes: RIFF, an 18-byte "fmt " chunk, "fact", and the "data" header.
struct HeaderBytes {
    uint8_t bytes[64];
    size_t size = 0;
};

void put16(HeaderBytes& out, uint16_t v) {
    out.bytes[out.size++] = static_cast<uint8_t>(v);
    out.bytes[out.size++] = static_cast<uint8_t>(v >> 8);
}

void put32(HeaderBytes& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.bytes[out.size++] = static_cast<uint8_t>(v >> shift);
}

void put_tag(HeaderBytes& out, const char* tag) {
    for (int i = 0; i < 4; i++)
        out.bytes[out.size++] = static_cast<uint8_t>(tag[i]);
}

// RIFF header, "fmt " chunk and the "data" chunk's header. Non-PCM formats carry the extension
// size field and a "fact" chunk with the frame count, as readers of float WAVs expect.
HeaderBytes header(const WavFormat& f, uint32_t data_bytes) {
    bool pcm = f.format_tag == WAV_FORMAT_PCM;
    uint16_t block_align = static_cast<uint16_t>(f.channels * (f.bits_per_sample / 8));
    uint32_t fmt_size = pcm ? 16 : 18;
    uint32_t fact_size = pcm ? 0 : 12;
    HeaderBytes out;
    put_tag(out, "RIFF");
    put32(out, 4 + (8 + fmt_size) + fact_size + (8 + data_bytes));
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put32(out, fmt_size);
    put16(out, f.format_tag);
    put16(out, f.channels);
    put32(out, f.sample_rate);
    put32(out, f.sample_rate * block_align);
    put16(out, block_align);
    put16(out, f.bits_per_sample);
    if (!pcm) {
        put16(out, 0);
        put_tag(out, "fact");
        put32(out, 4);
        put32(out, block_align ? data_bytes / block_align : 0);
    }
    put_tag(out, "data");
    put32(out, data_bytes);
    return out;
}

std::string reason(const std::string& path, const char* what) {
    return "cannot " + std::string(what) + " " + path + ": " + std::strerror(errno);
}

} // namespace

bool wav_writer_open(WavWriter& writer, const std::string& path, const WavFormat& format,
                     std::string& error) {
    struct stat existing;
    if (stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
        error = "cannot write " + path + ": it is a folder";
        return false;
    }
    writer = WavWriter{};
    writer.path = path;
    writer.format = format;
    writer.temporary = path + ".XXXXXX";
    int fd = mkstemp(writer.temporary.data());
    if (fd < 0) {
        error = reason(path, "create");
        return false;
    }
    // mkstemp makes the file private; give it the permissions any new file would have.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    writer.file = fdopen(fd, "wb");
    if (!writer.file) {
        error = reason(path, "open");
        close(fd);
        unlink(writer.temporary.c_str());
        return false;
    }
    // The header's sizes are filled in by wav_writer_finish; its length does not change.
    HeaderBytes head = header(format, 0);
    if (std::fwrite(head.bytes, 1, head.size, writer.file) != head.size) {
        error = reason(path, "write");
        wav_writer_abandon(writer);
        return false;
    }
    return true;
}

bool wav_writer_append(WavWriter& writer, const void* data, size_t byte_count,
                       std::string& error) {
    // The RIFF sizes are 32-bit; the chunk must also leave room for the header.
    if (writer.data_bytes + byte_count > 0xFFFFFFFFu - 64) {
        error = "cannot write " + writer.path + ": too much audio for one WAV file";
        wav_writer_abandon(writer);
        return false;
    }
    if (std::fwrite(data, 1, byte_count, writer.file) != byte_count) {
        error = reason(writer.path, "write");
        wav_writer_abandon(writer);
        return false;
    }
    writer.data_bytes += byte_count;
    return true;
}

bool wav_writer_finish(WavWriter& writer, std::string& error) {
    HeaderBytes head = header(writer.format, static_cast<uint32_t>(writer.data_bytes));
    bool written = std::fseek(writer.file, 0, SEEK_SET) == 0 &&
                   std::fwrite(head.bytes, 1, head.size, writer.file) == head.size;
    if (!written) error = reason(writer.path, "write");
    if (std::fclose(writer.file) != 0 && written) {
        error = reason(writer.path, "write");
        written = false;
    }
    writer.file = nullptr;
    if (written && std::rename(writer.temporary.c_str(), writer.path.c_str()) != 0) {
        error = reason(writer.path, "rename into");
        written = false;
    }
    if (!written) unlink(writer.temporary.c_str());
    return written;
}

void wav_writer_abandon(WavWriter& writer) {
    if (!writer.file) return;
    std::fclose(writer.file);
    writer.file = nullptr;
    unlink(writer.temporary.c_str());
}

bool wav_file_write(const std::string& path, const WavFormat& format, const void* data,
                    size_t byte_count, std::string& error) {
    WavWriter writer;
    return wav_writer_open(writer, path, format, error) &&
           wav_writer_append(writer, data, byte_count, error) && wav_writer_finish(writer, error);
}

bool wav_file_write_doubles(const std::string& path, const double* samples, size_t count,
                            std::string& error) {
    static_assert(sizeof(double) == 8);
    return wav_file_write(path, {WAV_FORMAT_IEEE_FLOAT, 1, 44100, 64}, samples,
                          count * sizeof(double), error);
}

bool wav_file_write_pcm16_stereo(const std::string& path, const int16_t* frames, size_t frame_count,
                                 std::string& error) {
    return wav_file_write(path, WAV_PCM16_STEREO, frames,
                          frame_count * 2 * sizeof(int16_t), error);
}
