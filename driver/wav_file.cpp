// WAV files: written whole to a temporary name and renamed into place, or straight into a
// device, FIFO or standard output.
#include "driver/wav_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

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

// Follows `path` through symlinks to the name the last one points at, which need not exist yet
// (a link to a file still to be made). A relative link is read from the link's own folder.
// False with errno set when a link cannot be read or the chain does not end.
bool follow_links(std::string& path) {
    for (int hops = 0; hops < 40; hops++) {
        struct stat info;
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        char target[4096];
        ssize_t length = readlink(path.c_str(), target, sizeof target);
        if (length < 0) return false;
        if (static_cast<size_t>(length) == sizeof target) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::string link(target, static_cast<size_t>(length));
        size_t slash = path.rfind('/');
        if (link[0] != '/' && slash != std::string::npos) link = path.substr(0, slash + 1) + link;
        path = link;
    }
    errno = ELOOP;
    return false;
}

bool same_file(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A regular file or a new one: a private temporary beside it, given the permissions the
// finished file is to have (those of the file it replaces, or those of any new file).
bool create_temporary(WavWriter& writer, const std::string& path, std::string& error) {
    mode_t mode;
    struct stat existing;
    if (stat(path.c_str(), &existing) == 0) {
        // A file this user may not write is not replaced, though its folder would allow it.
        if (access(path.c_str(), W_OK) != 0) {
            error = reason(writer.name, "write");
            return false;
        }
        mode = existing.st_mode & 0777;
    } else {
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    writer.path = path;
    writer.temporary = path + ".XXXXXX";
    int fd = mkstemp(writer.temporary.data());
    if (fd < 0) {
        error = reason(writer.name, "create");
        writer.temporary.clear();
        return false;
    }
    fchmod(fd, mode);
    writer.file = fdopen(fd, "wb");
    if (!writer.file) {
        error = reason(writer.name, "open");
        close(fd);
        unlink(writer.temporary.c_str());
        writer.temporary.clear();
        return false;
    }
    writer.owns_file = true;
    writer.header_at = 0;
    return true;
}

// A character device or FIFO, opened through its links and never truncated or replaced.
bool open_stream(WavWriter& writer, const std::string& path, std::string& error) {
    int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = reason(writer.name, "open");
        return false;
    }
    // Looked at again once open: a node that turned into something else meanwhile is left alone.
    struct stat info;
    if (fstat(fd, &info) != 0 || !(S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode))) {
        error = "cannot write " + writer.name + ": it changed while it was opened";
        close(fd);
        return false;
    }
    writer.file = fdopen(fd, "wb");
    if (!writer.file) {
        error = reason(writer.name, "open");
        close(fd);
        return false;
    }
    writer.owns_file = true;
    return true;
}

// Standard output as the caller set it up. Redirected into a regular file (not appended to),
// the header can still be finished at the end.
bool use_standard_output(WavWriter& writer, std::string& error) {
    struct stat info;
    if (std::fflush(stdout) != 0 || fstat(STDOUT_FILENO, &info) != 0) {
        error = reason(writer.name, "write");
        return false;
    }
    writer.file = stdout;
    writer.owns_file = false;
    int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (S_ISREG(info.st_mode) && flags >= 0 && (flags & O_APPEND) == 0)
        writer.header_at = ftello(stdout);
    return true;
}

// The last step of a file: what stands at the target must still be a regular file, or nothing.
bool rename_into_place(WavWriter& writer, std::string& error) {
    struct stat there;
    if (lstat(writer.path.c_str(), &there) == 0 && !S_ISREG(there.st_mode)) {
        error = "cannot write " + writer.name + ": it is no longer a regular file";
        return false;
    }
    if (std::rename(writer.temporary.c_str(), writer.path.c_str()) != 0) {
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
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        // A new file, perhaps at the end of a link that points at nothing yet.
        if (errno == ENOENT && follow_links(output.path)) return true;
        error = reason(path, "write");
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        error = "cannot write " + path + ": it is a folder";
        return false;
    }
    if (S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)) {
        output.kind = WavOutputKind::stream;
        return true;
    }
    if (!S_ISREG(info.st_mode)) {
        // A WAV written over a disk would destroy it; a socket takes no file.
        error = "cannot write " + path + ": it is " +
                (S_ISBLK(info.st_mode)    ? "a block device"
                 : S_ISSOCK(info.st_mode) ? "a socket"
                                          : "not a file, a character device or a FIFO");
        return false;
    }
    if (!follow_links(output.path)) {
        error = reason(path, "write");
        return false;
    }
    // The name found must be the file the path opens (links under /proc name other things).
    struct stat found;
    if (stat(output.path.c_str(), &found) != 0 || !same_file(found, info)) {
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
        off_t end = static_cast<off_t>(writer.header_at + head.size + writer.data_bytes);
        written = std::fflush(writer.file) == 0 &&
                  fseeko(writer.file, static_cast<off_t>(writer.header_at), SEEK_SET) == 0 &&
                  std::fwrite(head.bytes, 1, head.size, writer.file) == head.size &&
                  fseeko(writer.file, end, SEEK_SET) == 0;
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
        if (!written) unlink(writer.temporary.c_str());
        writer.temporary.clear();
    }
    return written;
}

void wav_writer_abandon(WavWriter& writer) {
    if (writer.file && writer.owns_file) std::fclose(writer.file);
    if (writer.file && !writer.owns_file) std::fflush(writer.file);
    writer.file = nullptr;
    if (!writer.temporary.empty()) unlink(writer.temporary.c_str());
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
