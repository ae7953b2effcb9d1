// The WAV writer: headers of both formats, exact sample bytes, and no file left half-written.
#include "driver/wav_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "korvex-wav-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path); }
    size_t entries() const {
        return static_cast<size_t>(
            std::distance(fs::directory_iterator(path), fs::directory_iterator()));
    }
};

std::vector<uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t u32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t u16(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
std::string tag(const std::vector<uint8_t>& b, size_t at) {
    return std::string(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(at) + 4);
}

TEST(WavFile, DoublesAreWrittenExactlyAsMonoFloat64) {
    TempFolder folder;
    const std::vector<double> samples = {0.0, -1.5, 1e-300, 0.1, -0.0};
    std::string error;
    ASSERT_TRUE(wav_file_write_doubles((folder.path / "a.wav").string(), samples.data(),
                                       samples.size(), error))
        << error;
    std::vector<uint8_t> b = read_file(folder.path / "a.wav");
    // RIFF, fmt (18 bytes with the extension size), fact, data.
    ASSERT_EQ(b.size(), 12u + 26u + 12u + 8u + 40u);
    EXPECT_EQ(tag(b, 0), "RIFF");
    EXPECT_EQ(u32(b, 4), b.size() - 8);
    EXPECT_EQ(tag(b, 8), "WAVE");
    EXPECT_EQ(tag(b, 12), "fmt ");
    EXPECT_EQ(u32(b, 16), 18u);
    EXPECT_EQ(u16(b, 20), 3);          // IEEE float
    EXPECT_EQ(u16(b, 22), 1);          // mono
    EXPECT_EQ(u32(b, 24), 44100u);     // frames per second
    EXPECT_EQ(u32(b, 28), 44100u * 8); // bytes per second
    EXPECT_EQ(u16(b, 32), 8);          // block
    EXPECT_EQ(u16(b, 34), 64);         // bits
    EXPECT_EQ(u16(b, 36), 0);          // extension size
    EXPECT_EQ(tag(b, 38), "fact");
    EXPECT_EQ(u32(b, 46), samples.size());
    EXPECT_EQ(tag(b, 50), "data");
    EXPECT_EQ(u32(b, 54), 40u);
    std::vector<double> back(samples.size());
    std::memcpy(back.data(), b.data() + 58, 40);
    for (size_t i = 0; i < samples.size(); i++) {
        EXPECT_EQ(std::memcmp(&back[i], &samples[i], 8), 0) << i;
    }
    EXPECT_EQ(folder.entries(), 1u); // no temporary file left
}

TEST(WavFile, Pcm16StereoHeader) {
    TempFolder folder;
    const std::vector<int16_t> frames = {1, -1, 32767, -32768};
    std::string error;
    ASSERT_TRUE(
        wav_file_write_pcm16_stereo((folder.path / "b.wav").string(), frames.data(), 2, error));
    std::vector<uint8_t> b = read_file(folder.path / "b.wav");
    ASSERT_EQ(b.size(), 44u + 8u);
    EXPECT_EQ(u32(b, 16), 16u);
    EXPECT_EQ(u16(b, 20), 1);          // PCM
    EXPECT_EQ(u16(b, 22), 2);          // stereo
    EXPECT_EQ(u32(b, 28), 44100u * 4); // bytes per second
    EXPECT_EQ(u16(b, 32), 4);
    EXPECT_EQ(u16(b, 34), 16);
    EXPECT_EQ(tag(b, 36), "data");
    EXPECT_EQ(u32(b, 40), 8u);
    EXPECT_EQ(u16(b, 48), 0x7fff);
    EXPECT_EQ(u16(b, 50), 0x8000);
}

TEST(WavFile, ReplacesAnExistingFileWhole) {
    TempFolder folder;
    fs::path path = folder.path / "c.wav";
    std::ofstream(path) << std::string(5000, 'x');
    const double one = 1.0;
    std::string error;
    ASSERT_TRUE(wav_file_write_doubles(path.string(), &one, 1, error));
    EXPECT_EQ(fs::file_size(path), 58u + 8u);
    EXPECT_EQ(folder.entries(), 1u);
}

TEST(WavFile, FailureIsReportedInOneLineAndLeavesNothing) {
    TempFolder folder;
    const double one = 1.0;
    struct Case {
        fs::path path;
    } cases[] = {{folder.path / "missing" / "d.wav"}, {folder.path}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(wav_file_write_doubles(c.path.string(), &one, 1, error)) << c.path;
        EXPECT_NE(error.find(c.path.string()), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    EXPECT_EQ(folder.entries(), 0u);
}

TEST(WavFile, AppendedPiecesMakeTheSameFileAsOneWrite) {
    TempFolder folder;
    const std::vector<int16_t> frames = {1, -1, 300, -300, 32767, -32768, 7, 8};
    std::string error;
    ASSERT_TRUE(wav_file_write_pcm16_stereo((folder.path / "whole.wav").string(), frames.data(),
                                            4, error));
    WavWriter writer;
    ASSERT_TRUE(wav_writer_open(writer, (folder.path / "pieces.wav").string(), WAV_PCM16_STEREO,
                                error));
    EXPECT_EQ(folder.entries(), 2u); // the whole file and the temporary, not yet the target
    ASSERT_TRUE(wav_writer_append(writer, frames.data(), 4, error));
    ASSERT_TRUE(wav_writer_append(writer, frames.data() + 2, 12, error));
    ASSERT_TRUE(wav_writer_finish(writer, error)) << error;
    EXPECT_EQ(read_file(folder.path / "pieces.wav"), read_file(folder.path / "whole.wav"));
    EXPECT_EQ(folder.entries(), 2u);
}

TEST(WavFile, AudioBeyondWhatTheHeaderCanCountIsRefusedAndLeavesNothing) {
    TempFolder folder;
    WavWriter writer;
    std::string error;
    ASSERT_TRUE(wav_writer_open(writer, (folder.path / "long.wav").string(), WAV_PCM16_STEREO,
                                error));
    // As if almost 4 GiB had been written: the RIFF sizes are 32-bit.
    writer.data_bytes = 0xFFFFFFFFu - 64 - 4;
    const int16_t frame[2] = {1, 2};
    ASSERT_TRUE(wav_writer_append(writer, frame, 4, error));
    EXPECT_FALSE(wav_writer_append(writer, frame, 4, error));
    EXPECT_NE(error.find("too much audio"), std::string::npos) << error;
    EXPECT_EQ(folder.entries(), 0u);
}

TEST(WavFile, AnAbandonedFileLeavesNothing) {
    TempFolder folder;
    WavWriter writer;
    std::string error;
    ASSERT_TRUE(wav_writer_open(writer, (folder.path / "gone.wav").string(), WAV_PCM16_STEREO,
                                error));
    const int16_t frame[2] = {1, 2};
    ASSERT_TRUE(wav_writer_append(writer, frame, 4, error));
    wav_writer_abandon(writer);
    wav_writer_abandon(writer);
    EXPECT_EQ(folder.entries(), 0u);
}

} // namespace
