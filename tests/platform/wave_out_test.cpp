// The Windows audio device over a fake wave-out device: the format it opens, the one looping
// header over the ring, the byte count (and its wrap at 2^32), pause, reset and close.
#include "platform/windows/wave_out.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "live/ring_cursor.h"

namespace {

// The live engine's ring: 100 blocks of KORVEX_BLOCK_FRAMES (884) frames (the test links the
// platform library alone, without the player's headers).
constexpr uint32_t BLOCK_FRAMES = 884;
constexpr uint32_t RING_BLOCKS = 100;
constexpr uint32_t RING_BYTES = RING_BLOCKS * BLOCK_FRAMES * AUDIO_BYTES_PER_FRAME;

// A wave-out device that records what it is asked. Its handle is its own address, so the fake
// calls reach it through the handle; only waveOutOpen, which has no handle yet, goes through
// `next_device`.
struct FakeDevice {
    // The code fake_open returns. Anything but MMSYSERR_NOERROR makes the open fail after its
    // arguments are recorded, with no handle written.
    MMRESULT open_result = MMSYSERR_NOERROR;
    // Names in call order. fake_get_position and the error-text fakes record nothing, so polling
    // the byte count or building an error message leaves this list as it was.
    std::vector<std::string> calls;
    // waveOutOpen's arguments
    UINT device_id = 0;
    WAVEFORMATEX format = {};
    // Starts at 1 rather than 0, so a test that expects 0 shows the device wrote zero rather than
    // left the default alone.
    DWORD_PTR callback = 1;
    DWORD_PTR instance = 1;
    DWORD open_flags = 1;
    // The header given to the device, and copies of it as prepared and as written.
    WAVEHDR* header = nullptr;
    WAVEHDR prepared = {};
    WAVEHDR written = {};
    UINT header_size = 0;
    // Set by a successful write and cleared only by fake_reset. fake_unprepare_header and
    // fake_close refuse while it is set.
    bool queued = false; // a written header not yet given back by waveOutReset
    bool paused = false;
    // waveOutGetPosition: the unit asked for, the unit answered in and the position.
    UINT position_asked = 0;
    UINT position_size = 0;
    // The unit fake_get_position reports in. Tests switch it to TIME_SAMPLES, TIME_MS or
    // TIME_SMPTE to see how the wrapper converts each.
    UINT answer_type = TIME_BYTES;
    DWORD position = 0;
    MMRESULT position_result = MMSYSERR_NOERROR;
    bool closed = false;
};

// Set by each test's SetUp, or by hand before another AudioDevice opens. fake_open dereferences it
// unchecked, so an open with it null would crash.
FakeDevice* next_device = nullptr;

FakeDevice& fake(HWAVEOUT handle) {
    // The handle is the FakeDevice's address, so it is only good while that FakeDevice lives.
    return *reinterpret_cast<FakeDevice*>(handle);
}

MMRESULT WINAPI fake_open(LPHWAVEOUT handle, UINT device_id, LPCWAVEFORMATEX format,
                          DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
    FakeDevice& device = *next_device;
    device.calls.push_back("open");
    device.device_id = device_id;
    // The format is copied, so the test can still read it once the caller's struct is gone.
    device.format = *format;
    device.callback = callback;
    device.instance = instance;
    device.open_flags = flags;
    // The arguments are already recorded, so a failed open can still be checked. On failure
    // *handle is left untouched.
    if (device.open_result != MMSYSERR_NOERROR) return device.open_result;
    *handle = reinterpret_cast<HWAVEOUT>(&device);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fake_prepare_header(HWAVEOUT handle, LPWAVEHDR header, UINT size) {
    FakeDevice& device = fake(handle);
    device.calls.push_back("prepare");
    device.header = header;
    device.header_size = size;
    // Marks the header prepared as winmm would. fake_write refuses a header without this flag.
    header->dwFlags |= WHDR_PREPARED;
    // A snapshot taken at prepare time. Later flag changes made by write and reset do not reach
    // it.
    device.prepared = *header;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fake_write(HWAVEOUT handle, LPWAVEHDR header, UINT size) {
    FakeDevice& device = fake(handle);
    device.calls.push_back("write");
    // Only the one header last prepared is accepted, with the exact WAVEHDR size and the prepared
    // flag. Anything else gets WAVERR_UNPREPARED and is not queued.
    if (header != device.header || size != sizeof(WAVEHDR) || !(header->dwFlags & WHDR_PREPARED))
        return WAVERR_UNPREPARED;
    // The header is marked in the queue and no longer done, the state a looping header stays in
    // until reset.
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    device.written = *header;
    device.queued = true;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fake_get_position(HWAVEOUT handle, LPMMTIME time, UINT size) {
    FakeDevice& device = fake(handle);
    // The unit the wrapper asked for is recorded before any failure, so the request can be checked
    // whatever the answer.
    device.position_asked = time->wType;
    device.position_size = size;
    // On a failure the MMTIME is left as the caller filled it, so the wrapper must fall back on
    // its own last count.
    if (device.position_result != MMSYSERR_NOERROR) return device.position_result;
    time->wType = device.answer_type;
    time->u.cb = device.position; // the same DWORD as u.sample and u.ms
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fake_pause(HWAVEOUT handle) {
    fake(handle).calls.push_back("pause");
    fake(handle).paused = true;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fake_restart(HWAVEOUT handle) {
    fake(handle).calls.push_back("restart");
    fake(handle).paused = false;
    return MMSYSERR_NOERROR;
}

// Stops at once, gives the buffer back marked done and sets the position to zero.
MMRESULT WINAPI fake_reset(HWAVEOUT handle) {
    FakeDevice& device = fake(handle);
    device.calls.push_back("reset");
    if (device.queued)
        device.header->dwFlags = (device.header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    device.queued = false;
    // Zeroing the position is why every test expects a byte count of 0 right after a reset.
    device.position = 0;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fake_unprepare_header(HWAVEOUT handle, LPWAVEHDR header, UINT size) {
    FakeDevice& device = fake(handle);
    device.calls.push_back("unprepare");
    if (header != device.header || size != sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    // As winmm: a buffer still in the queue cannot be unprepared.
    if (device.queued) return WAVERR_STILLPLAYING;
    // Clearing the prepared flag and forgetting the header lets a test see that the unprepare
    // really happened. A later write of the same header would then be refused.
    header->dwFlags &= ~WHDR_PREPARED;
    device.header = nullptr;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fake_close(HWAVEOUT handle) {
    FakeDevice& device = fake(handle);
    device.calls.push_back("close");
    // A close while a header is still queued fails, so the wrapper has to reset and unprepare
    // before it closes (see ClosingWhilePlayingGivesTheRingBackFirst).
    if (device.queued) return WAVERR_STILLPLAYING;
    device.closed = true;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI fake_error_text(MMRESULT error, LPSTR text, UINT size) {
    // Only MMSYSERR_BADDEVICEID has text here. Any other code gets MMSYSERR_BADERRNUM, which is
    // what makes the wrapper use its own wording.
    if (error != MMSYSERR_BADDEVICEID) return MMSYSERR_BADERRNUM;
    // snprintf truncates to `size` and always ends with a NUL when size is above 0.
    std::snprintf(text, size, "%s", "The specified device ID is out of range.");
    return MMSYSERR_NOERROR;
}

// Stands for a system with no text for any code, so the wrapper's own names for the codes are what
// a failed open reports.
MMRESULT WINAPI no_error_text(MMRESULT, LPSTR, UINT) {
    return MMSYSERR_BADERRNUM;
}

// Aggregate initialisation is positional, so these ten functions must follow the order of
// WaveOutCalls' fields.
const WaveOutCalls FAKE_CALLS = {
    fake_open,  fake_prepare_header,   fake_write, fake_get_position, fake_pause, fake_restart,
    fake_reset, fake_unprepare_header, fake_close, fake_error_text,
};

const WaveOutCalls FAKE_CALLS_WITHOUT_TEXT = {
    fake_open,  fake_prepare_header,   fake_write, fake_get_position, fake_pause, fake_restart,
    fake_reset, fake_unprepare_header, fake_close, no_error_text,
};

class WaveOutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test gets a fresh FakeDevice member, and fake_open is pointed at it before any
        // open.
        next_device = &device_fake;
        ring.assign(RING_BYTES, 0);
    }
    void TearDown() override {
        // Tests that already closed the device, or never opened it, rely on a second close doing
        // nothing.
        audio_device_close(device);
        next_device = nullptr;
    }
    void open_and_play() {
        ASSERT_TRUE(audio_device_open_with(device, FAKE_CALLS));
        audio_device_play_loop(device, ring.data(), RING_BYTES);
        // Clearing the record here means each test's expected list holds only its own calls.
        device_fake.calls.clear();
    }

    FakeDevice device_fake;
    AudioDevice device;
    std::vector<uint8_t> ring;
};

TEST_F(WaveOutTest, OpensTheWaveMapperWith44100HzStereo16BitPcmAndNoCallback) {
    ASSERT_TRUE(audio_device_open_with(device, FAKE_CALLS));
    EXPECT_TRUE(audio_device_is_open(device));
    EXPECT_STREQ(device.error, "");
    EXPECT_EQ(device_fake.calls, std::vector<std::string>{"open"});
    EXPECT_EQ(device_fake.device_id, WAVE_MAPPER);
    EXPECT_EQ(device_fake.callback, DWORD_PTR{0});
    EXPECT_EQ(device_fake.instance, DWORD_PTR{0});
    EXPECT_EQ(device_fake.open_flags, DWORD{CALLBACK_NULL});
    const WAVEFORMATEX& format = device_fake.format;
    EXPECT_EQ(format.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format.nChannels, 2);
    EXPECT_EQ(format.nSamplesPerSec, 44100u);
    // 44100 frames × 4 bytes (2 channels × 16 bits) = 176400, and nBlockAlign is those same 4
    // bytes.
    EXPECT_EQ(format.nAvgBytesPerSec, 176400u);
    EXPECT_EQ(format.nBlockAlign, 4);
    EXPECT_EQ(format.wBitsPerSample, 16);
    EXPECT_EQ(format.cbSize, 0);
    // Silent until a ring is played.
    EXPECT_EQ(device_fake.header, nullptr);
}

TEST_F(WaveOutTest, OpensAtTheChosenRateAndCountsMillisecondsAtIt) {
    // Each rate gets its own FakeDevice and AudioDevice, so nothing from one rate carries over to
    // the next.
    for (int32_t rate : {8000, 22050, 48000, 96000, 192000}) {
        FakeDevice fake_at_rate;
        next_device = &fake_at_rate;
        AudioDevice at_rate;
        ASSERT_TRUE(audio_device_open_with(at_rate, FAKE_CALLS, rate)) << rate;
        EXPECT_EQ(fake_at_rate.format.nSamplesPerSec, DWORD(rate));
        EXPECT_EQ(fake_at_rate.format.nAvgBytesPerSec, DWORD(rate) * 4) << rate;
        EXPECT_EQ(fake_at_rate.format.nBlockAlign, 4) << rate;
        audio_device_play_loop(at_rate, ring.data(), RING_BYTES);
        fake_at_rate.answer_type = TIME_MS;
        fake_at_rate.position = 1000;
        // One second reported in TIME_MS must become rate × 4 bytes, for example 48000 × 4 =
        // 192000. This shows the millisecond conversion uses the opened rate, not 44100.
        EXPECT_EQ(audio_device_bytes_played(at_rate), uint32_t(rate) * 4) << rate;
        audio_device_close(at_rate);
    }
}

TEST_F(WaveOutTest, AFailedOpenLeavesTheDeviceClosedWithTheReasonAndTheCode) {
    device_fake.open_result = MMSYSERR_BADDEVICEID;
    // The stale text shows that a failed open replaces the old reason rather than appending to it.
    std::snprintf(device.error, sizeof device.error, "%s", "an older reason");
    EXPECT_FALSE(audio_device_open_with(device, FAKE_CALLS));
    EXPECT_FALSE(audio_device_is_open(device));
    EXPECT_EQ(device.output, nullptr);
    // The expected form is "waveOutOpen failed: " plus the system's text plus the numeric code in
    // brackets. BADDEVICEID is 2 here.
    EXPECT_STREQ(device.error, "waveOutOpen failed: The specified device ID is out of range. (2)");

    // Everything else does nothing on a closed device.
    audio_device_play_loop(device, ring.data(), RING_BYTES);
    EXPECT_EQ(audio_device_bytes_played(device), 0u);
    audio_device_ring_written(device);
    audio_device_pause(device, true);
    audio_device_pause(device, false);
    audio_device_reset(device);
    audio_device_close(device);
    // Only "open" was recorded, so none of the calls above reached the device while it was closed.
    EXPECT_EQ(device_fake.calls, std::vector<std::string>{"open"});
    EXPECT_EQ(device.output, nullptr);
}

TEST_F(WaveOutTest, AFailedOpenWithoutTheSystemsTextSaysWhatTheCodeMeans) {
    device_fake.open_result = WAVERR_BADFORMAT;
    EXPECT_FALSE(audio_device_open_with(device, FAKE_CALLS_WITHOUT_TEXT));
    EXPECT_EQ(device.output, nullptr);
    // With no system text, the wrapper's own words for WAVERR_BADFORMAT (32) appear, in the same
    // layout.
    EXPECT_STREQ(device.error, "waveOutOpen failed: unsupported wave format (32)");
}

TEST_F(WaveOutTest, AnOpenAfterAFailedOneForgetsTheOldReason) {
    device_fake.open_result = MMSYSERR_NODRIVER;
    EXPECT_FALSE(audio_device_open_with(device, FAKE_CALLS));
    // A reason is left behind here, and the next successful open must clear it to "".
    EXPECT_STRNE(device.error, "");
    device_fake.open_result = MMSYSERR_NOERROR;
    EXPECT_TRUE(audio_device_open_with(device, FAKE_CALLS));
    EXPECT_STREQ(device.error, "");
}

TEST_F(WaveOutTest, PlayLoopPreparesAndWritesOneHeaderOverTheWholeRingLoopingForever) {
    ASSERT_TRUE(audio_device_open_with(device, FAKE_CALLS));
    audio_device_play_loop(device, ring.data(), RING_BYTES);
    EXPECT_EQ(device_fake.calls, (std::vector<std::string>{"open", "prepare", "write"}));
    EXPECT_EQ(device_fake.header_size, sizeof(WAVEHDR));
    const WAVEHDR& prepared = device_fake.prepared;
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(prepared.lpData), ring.data());
    EXPECT_EQ(prepared.dwBufferLength, RING_BYTES);
    // Exactly these three flags: the wrapper sets only the two loop flags, and the fake adds the
    // prepared one.
    EXPECT_EQ(prepared.dwFlags, DWORD{WHDR_BEGINLOOP | WHDR_ENDLOOP | WHDR_PREPARED});
    // 0xFFFFFFFF is the largest loop count a DWORD holds, so the ring repeats with no end in
    // practice.
    EXPECT_EQ(prepared.dwLoops, DWORD{0xFFFFFFFF});
    const WAVEHDR& written = device_fake.written;
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(written.lpData), ring.data());
    EXPECT_EQ(written.dwBufferLength, RING_BYTES);
    EXPECT_EQ(written.dwFlags & (WHDR_BEGINLOOP | WHDR_ENDLOOP),
              DWORD{WHDR_BEGINLOOP | WHDR_ENDLOOP});
    EXPECT_EQ(written.dwLoops, DWORD{0xFFFFFFFF});
    EXPECT_TRUE(device_fake.queued);
}

TEST_F(WaveOutTest, BytesPlayedAsksForBytesAndReportsTheDevicesCount) {
    open_and_play();
    EXPECT_EQ(audio_device_bytes_played(device), 0u);
    EXPECT_EQ(device_fake.position_asked, UINT{TIME_BYTES});
    EXPECT_EQ(device_fake.position_size, sizeof(MMTIME));
    // Three blocks and two frames: 3 × 884 × 4 + 8 = 10616 bytes.
    device_fake.position = 3 * BLOCK_FRAMES * 4 + 8;
    EXPECT_EQ(audio_device_bytes_played(device), 3u * BLOCK_FRAMES * 4 + 8);
    // Across laps of the ring the count goes on.
    device_fake.position = 5 * RING_BYTES + 12;
    // 5 × 353600 + 12 = 1768012. The byte count is passed on as is, not folded into the ring.
    EXPECT_EQ(audio_device_bytes_played(device), 5 * RING_BYTES + 12);
    audio_device_ring_written(device);
    // Marking the ring written makes no device call at all, since the record is still empty.
    EXPECT_TRUE(device_fake.calls.empty());
}

TEST_F(WaveOutTest, TheCursorLandsOnTheRightBlockAcrossTheCountsWrap) {
    open_and_play();
    RingCursor cursor = {0, 0};
    uint64_t total = 0; // bytes really played, beyond 2^32
    // Steps under 2^32 bytes each, as the output thread's looks are (it looks every 5 ms).
    const uint64_t steps[] = {0x7FFFFFF0ull, 0x7FFFF000ull,
                              0x1F00ull,     0x2000ull,
                              0x8000ull,     3ull * RING_BYTES + 5 * BLOCK_FRAMES * 4ull};
    for (uint64_t step : steps) {
        total += step;
        // After the third step the total is 0x100000EF0, so the device now reports only 0xEF0. The
        // cursor must still land on total mod RING_BYTES.
        device_fake.position = static_cast<DWORD>(total); // the device's 32-bit count wraps
        ring_cursor_advance(cursor, audio_device_bytes_played(device), RING_BYTES);
        EXPECT_EQ(cursor.offset, total % RING_BYTES) << "after " << total << " bytes";
    }
    ASSERT_GT(total, uint64_t{1} << 32);
    // A position this low after more than 2^32 bytes proves the 32-bit count really wrapped during
    // the loop.
    EXPECT_LT(device_fake.position, 0x10000000u);
    // Bytes to frames to a block index, which must be below 100 for the engine to index its ring.
    uint32_t block = cursor.offset / AUDIO_BYTES_PER_FRAME / BLOCK_FRAMES;
    EXPECT_EQ(block, total % RING_BYTES / (BLOCK_FRAMES * 4));
    EXPECT_LT(block, RING_BLOCKS);
}

TEST_F(WaveOutTest, ADeviceAnsweringInSamplesOrMillisecondsIsTurnedIntoBytes) {
    open_and_play();
    device_fake.answer_type = TIME_SAMPLES;
    device_fake.position = 44100;
    // 44100 frames × 4 = 176400 bytes.
    EXPECT_EQ(audio_device_bytes_played(device), 176400u);
    // A count of frames past 2^30 wraps as the byte count would.
    device_fake.position = 0x40000000u + 10;
    // (2^30 + 10) frames × 4 = 2^32 + 40, which wraps in 32 bits to 40, as a byte count would.
    EXPECT_EQ(audio_device_bytes_played(device), 40u);

    device_fake.answer_type = TIME_MS;
    device_fake.position = 1000;
    // 1000 ms at 44100 Hz is 44100 frames, 176400 bytes. 10 ms is 441 frames, 1764 bytes.
    EXPECT_EQ(audio_device_bytes_played(device), 176400u);
    device_fake.position = 10;
    EXPECT_EQ(audio_device_bytes_played(device), 1764u);
    // Rounded down to a whole frame.
    device_fake.position = 1;
    // 1 ms is 44.1 frames. That rounds down to 44 frames, 176 bytes, so the count stays
    // frame-aligned.
    EXPECT_EQ(audio_device_bytes_played(device), 176u);
}

TEST_F(WaveOutTest, ACountThatCannotBeHadLeavesTheLastOne) {
    open_and_play();
    device_fake.position = 4000;
    EXPECT_EQ(audio_device_bytes_played(device), 4000u);
    device_fake.answer_type = TIME_SMPTE;
    device_fake.position = 99;
    // SMPTE time has no conversion to bytes, so the previous count of 4000 is returned again.
    EXPECT_EQ(audio_device_bytes_played(device), 4000u);
    device_fake.answer_type = TIME_BYTES;
    device_fake.position_result = MMSYSERR_INVALHANDLE;
    EXPECT_EQ(audio_device_bytes_played(device), 4000u);
    device_fake.position_result = MMSYSERR_NOERROR;
    device_fake.position = 8000;
    EXPECT_EQ(audio_device_bytes_played(device), 8000u);
}

TEST_F(WaveOutTest, PauseAndUnpauseAreWaveOutPauseAndRestart) {
    open_and_play();
    audio_device_pause(device, true);
    EXPECT_TRUE(device_fake.paused);
    audio_device_pause(device, false);
    EXPECT_FALSE(device_fake.paused);
    EXPECT_EQ(device_fake.calls, (std::vector<std::string>{"pause", "restart"}));
}

TEST_F(WaveOutTest, ResetStopsThenUnpreparesAndCloseClosesTheHandle) {
    open_and_play();
    device_fake.position = 1234;
    EXPECT_EQ(audio_device_bytes_played(device), 1234u);
    WAVEHDR* header = device_fake.header;
    audio_device_reset(device);
    EXPECT_EQ(device_fake.calls, (std::vector<std::string>{"reset", "unprepare"}));
    EXPECT_FALSE(device_fake.queued);
    EXPECT_EQ(device_fake.header, nullptr) << "the header was not unprepared";
    EXPECT_EQ(header->dwFlags & WHDR_PREPARED, DWORD{0});
    // 0 because fake_reset zeroed the position and the count was asked again.
    EXPECT_EQ(audio_device_bytes_played(device), 0u);
    // A second reset has nothing to give back.
    audio_device_reset(device);
    // Still two entries: with no ring in the queue, a second reset reaches neither reset nor
    // unprepare.
    EXPECT_EQ(device_fake.calls.size(), 2u);

    audio_device_close(device);
    EXPECT_EQ(device_fake.calls, (std::vector<std::string>{"reset", "unprepare", "close"}));
    EXPECT_TRUE(device_fake.closed);
    EXPECT_EQ(device.output, nullptr);
    EXPECT_FALSE(audio_device_is_open(device));
    // Closed: the rest does nothing.
    audio_device_close(device);
    audio_device_pause(device, true);
    EXPECT_EQ(audio_device_bytes_played(device), 0u);
    // Three entries still: close, pause and the byte count on a closed device made no device
    // calls.
    EXPECT_EQ(device_fake.calls.size(), 3u);
}

TEST_F(WaveOutTest, ClosingWhilePlayingGivesTheRingBackFirst) {
    open_and_play();
    audio_device_close(device);
    EXPECT_EQ(device_fake.calls, (std::vector<std::string>{"reset", "unprepare", "close"}));
    EXPECT_TRUE(device_fake.closed);
    EXPECT_EQ(device.output, nullptr);
}

TEST_F(WaveOutTest, ASecondPlayLoopAfterAResetPlaysTheNewRingFromZero) {
    open_and_play();
    device_fake.position = 50000;
    EXPECT_EQ(audio_device_bytes_played(device), 50000u);
    audio_device_reset(device);
    std::vector<uint8_t> other(RING_BYTES / 2);
    // A ring of a different address and half the length, to show play_loop takes both from its
    // arguments.
    audio_device_play_loop(device, other.data(), static_cast<uint32_t>(other.size()));
    EXPECT_EQ(device_fake.calls,
              (std::vector<std::string>{"reset", "unprepare", "prepare", "write"}));
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(device_fake.written.lpData), other.data());
    EXPECT_EQ(device_fake.written.dwBufferLength, RING_BYTES / 2);
    EXPECT_EQ(device_fake.written.dwLoops, DWORD{0xFFFFFFFF});
    EXPECT_EQ(device_fake.prepared.dwFlags, DWORD{WHDR_BEGINLOOP | WHDR_ENDLOOP | WHDR_PREPARED});
    // The new ring counts from 0 because the reset before it zeroed the device's position.
    EXPECT_EQ(audio_device_bytes_played(device), 0u);
    device_fake.position = 16;
    EXPECT_EQ(audio_device_bytes_played(device), 16u);
    audio_device_reset(device);
}

TEST_F(WaveOutTest, PlayLoopOverAPlayingRingResetsItFirst) {
    open_and_play();
    std::vector<uint8_t> other(RING_BYTES);
    audio_device_play_loop(device, other.data(), RING_BYTES);
    EXPECT_EQ(device_fake.calls,
              (std::vector<std::string>{"reset", "unprepare", "prepare", "write"}));
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(device_fake.written.lpData), other.data());
    EXPECT_TRUE(device_fake.queued);
    audio_device_reset(device);
}

TEST_F(WaveOutTest, PlayLoopOnAPausedDeviceStartsIt) {
    ASSERT_TRUE(audio_device_open_with(device, FAKE_CALLS));
    audio_device_pause(device, true);
    audio_device_play_loop(device, ring.data(), RING_BYTES);
    EXPECT_EQ(device_fake.calls,
              (std::vector<std::string>{"open", "pause", "prepare", "write", "restart"}));
    EXPECT_FALSE(device_fake.paused);
}

// The main thread pauses on the space key while the output thread holds the device for a seek:
// each pause or restart and the device's record of it stay together, so a ring played afterwards
// finds the device as it really is.
TEST_F(WaveOutTest, PausesFromTwoThreadsLeaveTheRecordAsTheDeviceIs) {
    open_and_play();
    constexpr int ROUNDS = 20000;
    // This thread only pauses while the main thread only unpauses, so which one ends last varies
    // from run to run.
    std::thread holder([this] {
        for (int i = 0; i < ROUNDS; ++i)
            audio_device_pause(device, true);
    });
    for (int i = 0; i < ROUNDS; ++i)
        audio_device_pause(device, false);
    holder.join();
    // Both threads push onto the fake's vector. The test expects exactly one entry per call, 40000
    // in all, which needs the wrapper to let only one call reach the device at a time.
    EXPECT_EQ(device_fake.calls.size(), size_t{2 * ROUNDS});
    // A paused device is restarted by the next play; a running one is left alone.
    bool was_paused = device_fake.paused;
    device_fake.calls.clear();
    audio_device_play_loop(device, ring.data(), RING_BYTES);
    EXPECT_FALSE(device_fake.paused);
    // A paused device must end with "restart" after the write; a running one ends with "write" and
    // gets no restart.
    EXPECT_EQ(device_fake.calls.back(), was_paused ? "restart" : "write");
}

// The system's own wave-out: with a sound card it opens (and is closed again at once), without
// one (Wine on the build machine) it says why in one line.
TEST(WaveOutSystem, OpensTheDefaultDeviceOrSaysWhy) {
    AudioDevice device;
    // Opens the real system device through audio_device_open, not the fakes, so either branch may
    // run.
    if (audio_device_open(device)) {
        EXPECT_STREQ(device.error, "");
        audio_device_close(device);
        EXPECT_EQ(device.output, nullptr);
    } else {
        EXPECT_EQ(device.output, nullptr);
        std::string error = device.error;
        // rfind with position 0 matches only at the start, so this checks the message begins with
        // the prefix.
        EXPECT_EQ(error.rfind("waveOutOpen failed: ", 0), 0u) << error;
        EXPECT_EQ(error.back(), ')') << error;
        // The system's text must come with no newline, so the reason stays on one line.
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        std::printf("no sound device here: %s\n", device.error);
    }
}

} // namespace
