// The loader-side stream wrappers and the file callbacks they call.
#include <gtest/gtest.h>

#include "module/stream.h"
#include "module/xm_writer.h"
#include "tests/support/module_loading.h"

namespace {

// Fake callbacks that log what they are called with and answer with fixed values.
struct CallLog {
    // Each field keeps the last argument its callback got; `calls` counts every callback, so a
    // test can prove nothing was called at all, while `closes` counts only close.
    const void* opened_name = nullptr;
    void* closed = nullptr;
    int closes = 0;
    uint8_t* read_dst = nullptr;
    int32_t read_length = 0;
    void* read_stream = nullptr;
    void* seek_stream = nullptr;
    int32_t seek_offset = 0;
    int32_t seek_mode = 0;
    void* tell_stream = nullptr;
    int calls = 0;
};
// Shared by every test in this file, so `register_fakes` must clear it first or counts from an
// earlier test would leak in.
CallLog log_;
int fake_stream_object;
// The address of a dummy object gives a distinct non-null pointer, so the tests can check that the
// wrappers hand the callbacks `handle->stream` and not the handle itself.
void* const FAKE_STREAM = &fake_stream_object;
bool open_fails = false;

void* fake_open(const void* name) {
    log_.opened_name = name;
    ++log_.calls;
    return open_fails ? nullptr : FAKE_STREAM;
}
void fake_close(void* stream) {
    log_.closed = stream;
    ++log_.closes;
    ++log_.calls;
}
int32_t fake_read(uint8_t* dst, int32_t length, void* stream) {
    log_.read_dst = dst;
    log_.read_length = length;
    log_.read_stream = stream;
    ++log_.calls;
    // A fixed answer no request would produce, so the test can see that `stream_read` returns the
    // callback's result unchanged.
    return 42;
}
void* fake_seek(void* stream, int32_t offset, int32_t mode) {
    log_.seek_stream = stream;
    log_.seek_offset = offset;
    log_.seek_mode = mode;
    ++log_.calls;
    return nullptr;
}
int32_t fake_tell(void* stream) {
    log_.tell_stream = stream;
    ++log_.calls;
    return 1234;
}

// Aggregate order is open, close, read, seek, tell; the partial sets built further down null the
// member at index `missing` in this same order.
const FileCallbacks FAKES = {fake_open, fake_close, fake_read, fake_seek, fake_tell};

void register_fakes() {
    log_ = {};
    open_fails = false;
}

} // namespace

TEST(Stream, WrappersPassTheirArgumentsToTheCallbacks) {
    register_fakes();
    const char* name = "a name";
    StreamHandle* handle = stream_open(FAKES, name);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(log_.opened_name, name);
    EXPECT_EQ(handle->stream, FAKE_STREAM);

    uint8_t buffer[8];
    EXPECT_EQ(stream_read(buffer, 7, handle), 42);
    EXPECT_EQ(log_.read_dst, buffer);
    EXPECT_EQ(log_.read_length, 7);
    EXPECT_EQ(log_.read_stream, FAKE_STREAM);

    stream_seek(handle, -3, STREAM_SEEK_END);
    EXPECT_EQ(log_.seek_stream, FAKE_STREAM);
    EXPECT_EQ(log_.seek_offset, -3);
    // The callback gets the plain mode number, 2 for `STREAM_SEEK_END`.
    EXPECT_EQ(log_.seek_mode, 2);

    EXPECT_EQ(stream_tell(handle), 1234);
    EXPECT_EQ(log_.tell_stream, FAKE_STREAM);

    stream_close(handle);
    EXPECT_EQ(log_.closed, FAKE_STREAM);
}

TEST(Stream, ANullHandleCallsNothing) {
    register_fakes();
    uint8_t buffer[4] = {9, 9, 9, 9};
    // With no handle, read returns 0 and writes nothing: the buffer keeps its 9s and `calls` stays
    // 0.
    EXPECT_EQ(stream_read(buffer, 4, nullptr), 0);
    EXPECT_EQ(stream_tell(nullptr), 0);
    stream_seek(nullptr, 5, 0);
    stream_close(nullptr);
    EXPECT_EQ(log_.calls, 0);
    EXPECT_EQ(buffer[0], 9);
}

TEST(Stream, AFailedOpenGivesNoHandleAndNoSong) {
    register_fakes();
    open_fails = true;
    EXPECT_EQ(stream_open(FAKES, nullptr), nullptr);
    std::string reason;
    EXPECT_EQ(song_create(FAKES, nullptr, {}, &reason), nullptr);
    EXPECT_EQ(reason, "cannot open the module");
    // Nothing was opened, so nothing may be closed.
    EXPECT_EQ(log_.closes, 0);
}

TEST(Stream, ASetOfCallbacksWithOneMissingOpensNothing) {
    for (int missing = 0; missing < 5; ++missing) {
        register_fakes();
        FileCallbacks partial = {
            missing == 0 ? nullptr : fake_open, missing == 1 ? nullptr : fake_close,
            missing == 2 ? nullptr : fake_read, missing == 3 ? nullptr : fake_seek,
            missing == 4 ? nullptr : fake_tell};
        // Without all five nothing can be opened, and no load is attempted.
        EXPECT_EQ(stream_open(partial, nullptr), nullptr) << missing;
        std::string reason;
        EXPECT_EQ(song_create(partial, nullptr, {}, &reason), nullptr);
        EXPECT_EQ(reason, "cannot open the module");
        // Holds even when only a later callback is missing and open is present, so all five are
        // checked before open is called.
        EXPECT_EQ(log_.calls, 0);
    }
}

namespace {

int opens = 0;
int closes = 0;
void* counting_open(const void* name) {
    ++opens;
    // Counts opens and closes around the memory stream; `name` here is the `MemoryBlob` passed to
    // `song_create`.
    return memstream_open_blob(name);
}
void counting_close(void* stream) {
    ++closes;
    memstream_close(stream);
}

} // namespace

// song_create closes what it opened, whether the load succeeds or not.
TEST(Stream, SongCreateClosesTheStreamWhateverTheResult) {
    const FileCallbacks counting = {counting_open, counting_close, memstream_read, memstream_seek,
                                    memstream_tell};
    XmModule module;
    module.patterns.resize(1);
    std::vector<uint8_t> good = xm_write(module);
    std::vector<uint8_t> bad = good;
    // This byte change must make the load fail, as the check that only `good` gives a song
    // expects.
    bad[3] = 'x';
    // `good` comes again after `bad`, so a failed load must not leave the next load with an extra
    // open or close.
    for (const auto* bytes : {&good, &bad, &good}) {
        opens = closes = 0;
        MemoryBlob blob{bytes->data(), static_cast<int32_t>(bytes->size())};
        Song* song = song_create(counting, &blob);
        EXPECT_EQ(song != nullptr, bytes == &good);
        EXPECT_EQ(opens, 1);
        EXPECT_EQ(closes, 1);
        // `song_free` reports true only for a real song; freeing null reports false.
        EXPECT_EQ(song_free(song), song != nullptr);
    }
}
