// WAV files: written whole to a temporary name and renamed into place, or straight into a
// device, FIFO or standard output.
#include "driver/wav_file.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/files.h"

// The sample data is handed over in memory order and WAV is little-endian.
static_assert(std::endian::native == std::endian::little);

namespace {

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
// size field and a "fact" chunk with the frame count, as readers of float WAVs expect. Without
// `sizes_known` every size is the stream's: the length is not known yet.
HeaderBytes header(const WavFormat& f, uint64_t data_bytes, bool sizes_known) {
    bool pcm = f.format_tag == WAV_FORMAT_PCM;
    uint16_t block_align = static_cast<uint16_t>(f.channels * (f.bits_per_sample / 8));
    uint32_t data_size = sizes_known ? static_cast<uint32_t>(data_bytes) : WAV_STREAM_SIZE;
    uint32_t riff_size =
        sizes_known ? static_cast<uint32_t>(wav_header_size(f) - 8 + data_bytes) : WAV_STREAM_SIZE;
    uint32_t frames = !sizes_known ? WAV_STREAM_SIZE : block_align ? data_size / block_align : 0;
    HeaderBytes out;
    put_tag(out, "RIFF");
    put32(out, riff_size);
    put_tag(out, "WAVE");
    put_tag(out, "fmt ");
    put32(out, pcm ? 16 : 18);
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
        put32(out, frames);
    }
    put_tag(out, "data");
    put32(out, data_size);
    return out;
}

std::string reason(const std::string& name, const char* what) {
    return "cannot " + std::string(what) + " " + name + ": " + std::strerror(errno);
}

// A regular file or a new one: a private temporary beside it, given the permissions the
// finished file is to have (those of the file it replaces, or those of any new file).
bool create_temporary(WavWriter& writer, const std::string& path, std::string& error) {
    // A file this user may not write is not replaced, though its folder would allow it.
    if (file_kind(path) != FileKind::missing && !file_writable(path)) {
        error = reason(writer.name, "write");
        return false;
    }
    writer.path = path;
    writer.file = file_create_beside(path, writer.temporary);
    if (!writer.file) {
        error = reason(writer.name, "create");
        return false;
    }
    writer.owns_file = true;
    writer.header_at = 0;
    return true;
}

// A character device or FIFO, opened through its links and never truncated or replaced.
bool open_stream(WavWriter& writer, const std::string& path, std::string& error) {
    bool changed = false;
    writer.file = file_open_stream(path, changed);
    if (!writer.file) {
        error = changed ? "cannot write " + writer.name + ": it changed while it was opened"
                        : reason(writer.name, "open");
        return false;
    }
    writer.owns_file = true;
    return true;
}

// Standard output as the caller set it up. Redirected into a regular file (not appended to),
// the header can still be finished at the end.
bool use_standard_output(WavWriter& writer, std::string& error) {
    if (std::fflush(stdout) != 0 || standard_output_kind() == FileKind::missing) {
        error = reason(writer.name, "write");
        return false;
    }
    standard_output_binary();
    writer.file = stdout;
    writer.owns_file = false;
    writer.header_at = standard_output_rewind_point();
    return true;
}

// The last step of a file: what stands at the target must still be a regular file, or nothing.
bool rename_into_place(WavWriter& writer, std::string& error) {
    FileKind there = file_kind(writer.path, false);
    if (there != FileKind::missing && there != FileKind::regular) {
        error = "cannot write " + writer.name + ": it is no longer a regular file";
        return false;
    }
    if (!file_replace(writer.temporary, writer.path)) {
        error = reason(writer.name, "rename into");
        return false;
    }
    return true;
}

} // namespace

bool wav_output_find(const std::string& path, WavOutput& output, std::string& error) {
    output = WavOutput{};
    if (path == "-") {
        output.kind = WavOutputKind::standard_output;
        output.name = "standard output";
        return true;
    }
    output.name = path;
    output.path = path;
    switch (file_kind(path)) {
    case FileKind::missing:
        // A new file, perhaps at the end of a link that points at nothing yet.
        if (errno == ENOENT && file_follow_links(output.path)) return true;
        error = reason(path, "write");
        return false;
    case FileKind::folder:
        error = "cannot write " + path + ": it is a folder";
        return false;
    case FileKind::character_device:
    case FileKind::fifo:
        output.kind = WavOutputKind::stream;
        return true;
    // A WAV written over a disk would destroy it; a socket takes no file.
    case FileKind::block_device:
        error = "cannot write " + path + ": it is a block device";
        return false;
    case FileKind::socket:
        error = "cannot write " + path + ": it is a socket";
        return false;
    case FileKind::other:
        error = "cannot write " + path + ": it is not a file, a character device or a FIFO";
        return false;
    case FileKind::regular:
        break;
    }
    FileIdentity named, found;
    if (!file_identity(path, named) || !file_follow_links(output.path)) {
        error = reason(path, "write");
        return false;
    }
    // The name found must be the file the path opens (links under /proc name other things).
    if (!file_identity(output.path, found) || !same_file(found, named)) {
        error = "cannot write " + path + ": its links lead nowhere it can be replaced";
        return false;
    }
    return true;
}

bool wav_writer_open_output(WavWriter& writer, const WavOutput& output, const WavFormat& format,
                            std::string& error) {
    writer = WavWriter{};
    writer.name = output.name;
    writer.format = format;
    bool opened = false;
    switch (output.kind) {
    case WavOutputKind::file:
        opened = create_temporary(writer, output.path, error);
        break;
    case WavOutputKind::stream:
        opened = open_stream(writer, output.path, error);
        break;
    case WavOutputKind::standard_output:
        opened = use_standard_output(writer, error);
        break;
    }
    if (!opened) return false;
    // The stream's header: a file's sizes are filled in by wav_writer_finish, and its length
    // does not change.
    HeaderBytes head = header(format, 0, false);
    if (std::fwrite(head.bytes, 1, head.size, writer.file) != head.size) {
        error = reason(writer.name, "write");
        wav_writer_abandon(writer);
        return false;
    }
    return true;
}

bool wav_writer_open(WavWriter& writer, const std::string& path, const WavFormat& format,
                     std::string& error) {
    WavOutput output;
    return wav_output_find(path, output, error) &&
           wav_writer_open_output(writer, output, format, error);
}

bool wav_writer_append(WavWriter& writer, const void* data, size_t byte_count, std::string& error) {
    if (writer.data_bytes + byte_count > wav_max_data_bytes(writer.format)) {
        error = "cannot write " + writer.name + ": too much audio for one WAV file";
        wav_writer_abandon(writer);
        return false;
    }
    if (std::fwrite(data, 1, byte_count, writer.file) != byte_count) {
        error = reason(writer.name, "write");
        wav_writer_abandon(writer);
        return false;
    }
    writer.data_bytes += byte_count;
    return true;
}

bool wav_writer_finish(WavWriter& writer, std::string& error) {
    bool written = true;
    if (writer.header_at >= 0) {
        HeaderBytes head = header(writer.format, writer.data_bytes, true);
        auto end = static_cast<int64_t>(writer.header_at + head.size + writer.data_bytes);
        written = std::fflush(writer.file) == 0 && file_seek(writer.file, writer.header_at) &&
                  std::fwrite(head.bytes, 1, head.size, writer.file) == head.size &&
                  file_seek(writer.file, end);
    }
    written = std::fflush(writer.file) == 0 && written;
    if (!written) error = reason(writer.name, "write");
    if (writer.owns_file && std::fclose(writer.file) != 0 && written) {
        error = reason(writer.name, "write");
        written = false;
    }
    writer.file = nullptr;
    if (!writer.temporary.empty()) {
        if (written) written = rename_into_place(writer, error);
        if (!written) file_remove(writer.temporary);
        writer.temporary.clear();
    }
    return written;
}

void wav_writer_abandon(WavWriter& writer) {
    if (writer.file && writer.owns_file) std::fclose(writer.file);
    if (writer.file && !writer.owns_file) std::fflush(writer.file);
    writer.file = nullptr;
    if (!writer.temporary.empty()) file_remove(writer.temporary);
    writer.temporary.clear();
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
    return wav_file_write(path, WAV_PCM16_STEREO, frames, frame_count * 2 * sizeof(int16_t), error);
}

bool wav_file_replaceable(const std::string& path, std::string& error) {
    if (file_kind(path) != FileKind::regular) return true;
    std::FILE* file = file_open_read(path);
    if (file == nullptr) return true; // the writer says why it cannot write there
    char head[12];
    size_t got = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    if (got == 0 || (got == sizeof head && std::memcmp(head, "RIFF", 4) == 0 &&
                     std::memcmp(head + 8, "WAVE", 4) == 0))
        return true;
    error = path + " exists and is not a WAV file: not replaced (--force replaces it)";
    return false;
}
