// WAV files written whole to a temporary name, then renamed into place.
#include "driver/wav_file.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The sample data is handed over in memory order and WAV is little-endian.
static_assert(std::endian::native == std::endian::little);

namespace {

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void put_tag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

// RIFF header, "fmt " chunk and the "data" chunk's header. Non-PCM formats carry the extension
// size field and a "fact" chunk with the frame count, as readers of float WAVs expect.
std::vector<uint8_t> header(const WavFormat& f, uint32_t data_bytes) {
    bool pcm = f.format_tag == WAV_FORMAT_PCM;
    uint16_t block_align = static_cast<uint16_t>(f.channels * (f.bits_per_sample / 8));
    uint32_t fmt_size = pcm ? 16 : 18;
    uint32_t fact_size = pcm ? 0 : 12;
    std::vector<uint8_t> out;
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

bool wav_file_write(const std::string& path, const WavFormat& format, const void* data,
                    size_t byte_count, std::string& error) {
    // The RIFF sizes are 32-bit; the chunk must also leave room for the header.
    if (byte_count > 0xFFFFFFFFu - 64) {
        error = "cannot write " + path + ": too much audio for one WAV file";
        return false;
    }
    std::vector<uint8_t> head = header(format, static_cast<uint32_t>(byte_count));

    std::string temporary = path + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = reason(path, "create");
        return false;
    }
    // mkstemp makes the file private; give it the permissions any new file would have.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    std::FILE* file = fdopen(fd, "wb");
    if (!file) {
        error = reason(path, "open");
        close(fd);
        unlink(temporary.c_str());
        return false;
    }
    bool written = std::fwrite(head.data(), 1, head.size(), file) == head.size() &&
                   std::fwrite(data, 1, byte_count, file) == byte_count;
    if (!written) error = reason(path, "write");
    if (std::fclose(file) != 0 && written) {
        error = reason(path, "write");
        written = false;
    }
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = reason(path, "rename into");
        written = false;
    }
    if (!written) unlink(temporary.c_str());
    return written;
}

bool wav_file_write_doubles(const std::string& path, const double* samples, size_t count,
                            std::string& error) {
    static_assert(sizeof(double) == 8);
    return wav_file_write(path, {WAV_FORMAT_IEEE_FLOAT, 1, 44100, 64}, samples,
                          count * sizeof(double), error);
}

bool wav_file_write_pcm16_stereo(const std::string& path, const int16_t* frames, size_t frame_count,
                                 std::string& error) {
    return wav_file_write(path, {WAV_FORMAT_PCM, 2, 44100, 16}, frames,
                          frame_count * 2 * sizeof(int16_t), error);
}
