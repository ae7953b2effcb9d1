// The program's two sets of file callbacks, over memory and over a file on disk: the same
// read clamp and seek clamp.
#include <gtest/gtest.h>

#include <unistd.h>
#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#endif

#include <cstdio>
#include <string>
#include <vector>

#include "module/file_stream.h"
#include "module/memory_stream.h"

namespace {

// Length of every stream the parameterized tests open; their seek and read expectations are
// written against it, so SIZE - 10 is 90.
constexpr int32_t SIZE = 100;

// Each byte is k * 7 + 1 modulo 256. Since 7 is odd, the 100 values are all different, so a byte
// read back names its position. None of them is 0xEE, the fill used to spot untouched bytes.
std::vector<uint8_t> blob_bytes() {
    std::vector<uint8_t> bytes(SIZE);
    for (int k = 0; k < SIZE; ++k)
        bytes[k] = static_cast<uint8_t>(k * 7 + 1);
    return bytes;
}

// One set of callbacks and a way to open a stream over the test bytes.
struct Callbacks {
    // Printed by PrintTo and used as the suffix of each instantiated test's name.
    const char* name;
    // Opens a stream over the given bytes and returns the opaque handle the other four callbacks
    // take.
    void* (*open)(const std::vector<uint8_t>& bytes);
    void (*close)(void*);
    // Arguments are destination, byte count and stream; the result is the number of bytes copied,
    // 0 at the end or for a count of zero or below.
    int32_t (*read)(uint8_t*, int32_t, void*);
    // Arguments are stream, offset and mode: in these tests mode 0 counts from the start, 1 from
    // the current position and 2 from the end. The returned pointer is never checked.
    void* (*seek)(void*, int32_t, int32_t);
    int32_t (*tell)(void*);
};

// GoogleTest finds this through argument lookup and prints a parameter by its name instead of as
// raw bytes.
void PrintTo(const Callbacks& callbacks, std::ostream* out) {
    *out << callbacks.name;
}

// Lives at namespace scope because the memory stream is opened over its address. Each open_memory
// overwrites it, and only the vector's data pointer is kept, so the caller's vector must outlive
// the stream.
MemoryBlob memory_blob;
void* open_memory(const std::vector<uint8_t>& bytes) {
    memory_blob = {bytes.data(), static_cast<int32_t>(bytes.size())};
    return memstream_open_blob(&memory_blob);
}

// Writes the bytes into a new file under the test temporary directory and returns its path. A
// failed create or short write is reported, but the path is still returned.
std::string temporary_file(const std::vector<uint8_t>& bytes) {
    std::string path = testing::TempDir() + "korvex_file_stream_XXXXXX";
    // mkstemp replaces the XXXXXX in place, which is why the string's own buffer is passed.
    int fd = mkstemp(path.data());
    EXPECT_GE(fd, 0);
    EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);
    return path;
}

// Opens the file stream over a temporary copy of the bytes, then deletes the name at once so no
// file is left after the test.
void* open_file(const std::vector<uint8_t>& bytes) {
    std::string path = temporary_file(bytes);
    void* stream = filestream_open(path.c_str());
    std::remove(path.c_str()); // the open file stays readable
    return stream;
}

// Every test below runs once with each row, so both sets of callbacks must give the same answers.
const Callbacks CALLBACKS[] = {
    {"memory", open_memory, memstream_close, memstream_read, memstream_seek, memstream_tell},
    {"file", open_file, filestream_close, filestream_read, filestream_seek, filestream_tell},
};

class StreamCallbacks : public testing::TestWithParam<Callbacks> {};

} // namespace

TEST_P(StreamCallbacks, ReadsCopyAtMostWhatIsLeft) {
    const Callbacks& c = GetParam();
    const std::vector<uint8_t> bytes = blob_bytes();
    void* stream = c.open(bytes);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(c.tell(stream), 0);

    uint8_t dst[128];
    EXPECT_EQ(c.read(dst, 17, stream), 17);
    EXPECT_EQ(c.tell(stream), 17);
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 17),
              std::vector<uint8_t>(bytes.begin(), bytes.begin() + 17));

    // From position 90, a request for 100 bytes is cut to the 10 that are left.
    c.seek(stream, SIZE - 10, 0);
    std::fill(std::begin(dst), std::end(dst), 0xEE);
    EXPECT_EQ(c.read(dst, 100, stream), 10);
    EXPECT_EQ(c.tell(stream), SIZE);
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 10),
              std::vector<uint8_t>(bytes.end() - 10, bytes.end()));
    EXPECT_EQ(dst[10], 0xEE); // bytes beyond the copied ones are left alone
    EXPECT_EQ(c.read(dst, 1, stream), 0);
    // A count this large must not turn position plus count into a read past the end.
    EXPECT_EQ(c.read(dst, 0x7FFFFFFF, stream), 0);

    c.seek(stream, 50, 0);
    EXPECT_EQ(c.read(dst, 0, stream), 0);
    // Zero and negative counts copy nothing and leave the position at 50, as the next read shows
    // by returning exactly SIZE - 50 = 50.
    EXPECT_EQ(c.read(dst, -5, stream), 0);
    EXPECT_EQ(c.read(dst, 0x7FFFFFFF, stream), SIZE - 50);
    EXPECT_EQ(c.tell(stream), SIZE);
    c.close(stream);
}

TEST_P(StreamCallbacks, SeeksStayWithinTheStream) {
    const Callbacks& c = GetParam();
    struct Case {
        const char* what;
        int32_t offset, mode, position;
    };
    const Case cases[] = {
        {"from the start", 30, 0, 30},
        {"five past the end", SIZE + 5, 0, SIZE},
        {"from the end", 0, 2, SIZE},
        {"back from the end", -5, 2, SIZE - 5},
        {"forward", 23, 1, 33},
        {"back", -4, 1, 6},
        {"forward past the end", 0x7FFFFFFF, 1, SIZE},
        {"back before the start", -20, 1, 0},
        {"to a negative offset", -1, 0, 0},
        {"an unknown mode stays put", 5, 3, 10},
        {"another unknown mode", 5, 255, 10},
        {"only the mode's low 8 bits count", 5, 0x100, 5},
        {"...also from the end", -1, 0x7F02, SIZE - 1},
    };
    const std::vector<uint8_t> bytes = blob_bytes();
    void* stream = c.open(bytes);
    ASSERT_NE(stream, nullptr);
    for (const Case& k : cases) {
        // Each case starts from 10, so the relative cases have a known base: forward 23 gives 33,
        // back 4 gives 6, back 20 stops at 0, and modes 3 or 255 leave 10.
        c.seek(stream, 10, 0);
        c.seek(stream, k.offset, k.mode);
        EXPECT_EQ(c.tell(stream), k.position) << c.name << ": " << k.what;
        uint8_t byte = 0;
        // The one-byte read checks that the stream really reads from where tell says; at SIZE
        // nothing is left.
        int32_t expected_read = k.position < SIZE ? 1 : 0;
        EXPECT_EQ(c.read(&byte, 1, stream), expected_read) << k.what;
        if (expected_read) {
            EXPECT_EQ(byte, bytes[k.position]) << k.what;
        }
    }
    c.close(stream);
}

TEST_P(StreamCallbacks, AnEmptyStreamReadsNothing) {
    const Callbacks& c = GetParam();
    const std::vector<uint8_t> none;
    void* stream = c.open(none);
    ASSERT_NE(stream, nullptr);
    uint8_t dst[4];
    EXPECT_EQ(c.read(dst, 4, stream), 0);
    // Seeking 10 into an empty stream clamps to its end, which is 0.
    c.seek(stream, 10, 0);
    EXPECT_EQ(c.tell(stream), 0);
    c.close(stream);
}

INSTANTIATE_TEST_SUITE_P(BothStreams, StreamCallbacks, testing::ValuesIn(CALLBACKS),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileStream, OnlyRegularFilesOpen) {
    EXPECT_EQ(filestream_open("/nonexistent/korvex/module.xm"), nullptr);
    EXPECT_EQ(filestream_open(testing::TempDir().c_str()), nullptr); // a directory
}

#ifndef _WIN32
// A FIFO in a module's place (put there after its type was looked at) is refused at once: the
// open does not wait for a writer that never comes.
TEST(FileStream, AFifoWithoutAWriterIsRefusedWithoutWaiting) {
    std::string fifo = testing::TempDir() + "/korvex-fifo-" + std::to_string(getpid());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The open runs in a child so that, if it blocks waiting for a writer, only the child is
    // stuck.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(5); // a blocked open ends here instead of hanging the suite
        // _exit ends the child without running the exit handlers it inherited through fork. Exit
        // code 0 means the open returned null.
        _exit(filestream_open(fifo.c_str()) == nullptr ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    unlink(fifo.c_str());
    // A child killed by the alarm did not exit normally, so a blocked open fails here just as a
    // successful one does.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the open waited or succeeded";
}
#endif
