// The WAV writer: headers of both formats, exact sample bytes, no file left half-written (with
// no name until complete, or under a temporary one), links followed only where no one else
// could have planted them, and outputs that are not regular files written through, never
// replaced.
#include "driver/wav_file.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "tests/support/temp_files.h"
#include "tests/support/unnamed_files.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> read_wav_bytes(const fs::path& path) {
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

// What a path names, without following a link: its type and inode.
struct Node {
    mode_t type = 0;
    ino_t inode = 0;
    bool operator==(const Node&) const = default;
};
Node node(const fs::path& path) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return {};
    return {static_cast<mode_t>(info.st_mode & S_IFMT), info.st_ino};
}

const std::vector<int16_t> FRAMES = {1, -1, 300, -300, 32767, -32768, 7, 8};

// A user and group other than root's, for files and links that belong to someone else.
constexpr uid_t NOBODY = 65534;

// Runs `body` in a child process (so that what it changes of the process stays there) and
// gives its result: 128 and the signal's number when a signal ended it.
int in_child(const std::function<int()>& body) {
    pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Whether files with no name can be made in `folder` here.
bool unnamed_files_work(const fs::path& folder) {
    int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) return false;
    close(fd);
    return true;
}

TEST(WavFile, DoublesAreWrittenExactlyAsMonoFloat64) {
    TempFolder folder("korvex-wav");
    const std::vector<double> samples = {0.0, -1.5, 1e-300, 0.1, -0.0};
    std::string error;
    ASSERT_TRUE(wav_file_write_doubles((folder.path / "a.wav").string(), samples.data(),
                                       samples.size(), error))
        << error;
    std::vector<uint8_t> b = read_wav_bytes(folder.path / "a.wav");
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
    TempFolder folder("korvex-wav");
    const std::vector<int16_t> frames = {1, -1, 32767, -32768};
    std::string error;
    ASSERT_TRUE(
        wav_file_write_pcm16_stereo((folder.path / "b.wav").string(), frames.data(), 2, error));
    std::vector<uint8_t> b = read_wav_bytes(folder.path / "b.wav");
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
    TempFolder folder("korvex-wav");
    fs::path path = folder.path / "c.wav";
    std::ofstream(path) << std::string(5000, 'x');
    const double one = 1.0;
    std::string error;
    ASSERT_TRUE(wav_file_write_doubles(path.string(), &one, 1, error));
    EXPECT_EQ(fs::file_size(path), 58u + 8u);
    EXPECT_EQ(folder.entries(), 1u);
}

// Paths that cannot take a WAV are refused at once, in one line, and left exactly as they were.
TEST(WavFile, RefusedOutputsAreReportedInOneLineAndLeftAsTheyWere) {
    TempFolder folder("korvex-wav");
    std::vector<fs::path> paths = {folder.path / "missing" / "d.wav", folder.path,
                                   folder.path / "socket"};
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, paths[2].c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // A block device (one that no driver serves, so nothing could be harmed): only where this
    // process may make device nodes.
    fs::path disk = folder.path / "disk";
    if (mknod(disk.c_str(), S_IFBLK | 0600, makedev(0, 0)) == 0) paths.push_back(disk);
    std::vector<Node> before;
    for (const fs::path& path : paths)
        before.push_back(node(path));
    const double one = 1.0;
    for (size_t i = 0; i < paths.size(); i++) {
        std::string error;
        EXPECT_FALSE(wav_file_write_doubles(paths[i].string(), &one, 1, error)) << paths[i];
        EXPECT_EQ(error.rfind("cannot ", 0), 0u) << error;
        EXPECT_NE(error.find(paths[i].string()), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_TRUE(node(paths[i]) == before[i]) << paths[i];
    }
    close(sock);
    EXPECT_EQ(folder.entries(), paths.size() - 2) << "a temporary was left behind";
}

// A symlink is followed, to a file that exists or not, through relative and chained links; the
// links stay as they were and the file at their end gets the WAV.
TEST(WavFile, SymlinksAreFollowedToTheFileTheyName) {
    TempFolder folder("korvex-wav");
    fs::create_directory(folder.path / "in");
    fs::create_directory(folder.path / "elsewhere");
    std::string error;
    ASSERT_TRUE(wav_file_write_pcm16_stereo((folder.path / "direct.wav").string(), FRAMES.data(), 4,
                                            error));
    std::vector<uint8_t> expected = read_wav_bytes(folder.path / "direct.wav");
    struct Case {
        std::string link;               // made in "in"
        std::vector<std::string> chain; // each link's text, the first one's in "in"
        std::string target;             // where the WAV must end up, under the folder
        bool target_exists;
    } cases[] = {
        {"to-existing.wav", {"../elsewhere/a.wav"}, "elsewhere/a.wav", true},
        {"to-new.wav", {"../elsewhere/b.wav"}, "elsewhere/b.wav", false},
        {"absolute.wav", {(folder.path / "elsewhere/c.wav").string()}, "elsewhere/c.wav", false},
        {"chain.wav", {"step.wav", "../elsewhere/d.wav"}, "elsewhere/d.wav", true},
    };
    for (const Case& c : cases) {
        if (c.target_exists) std::ofstream(folder.path / c.target) << std::string(9000, 'x');
        fs::path link = folder.path / "in" / c.link;
        fs::create_symlink(c.chain[0], link);
        if (c.chain.size() > 1) fs::create_symlink(c.chain[1], folder.path / "in" / c.chain[0]);
        ASSERT_TRUE(wav_file_write_pcm16_stereo(link.string(), FRAMES.data(), 4, error)) << error;
        EXPECT_TRUE(fs::is_symlink(link)) << c.link;
        EXPECT_EQ(fs::read_symlink(link), c.chain[0]);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder.path / c.target))) << c.link;
        EXPECT_EQ(read_wav_bytes(folder.path / c.target), expected) << c.link;
    }
    // The links and the files they name, and no temporary beside any of them.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path / "in"), fs::directory_iterator()),
              5);
    EXPECT_EQ(
        std::distance(fs::directory_iterator(folder.path / "elsewhere"), fs::directory_iterator()),
        4);

    fs::create_symlink("loop-b", folder.path / "loop-a");
    fs::create_symlink("loop-a", folder.path / "loop-b");
    EXPECT_FALSE(
        wav_file_write_pcm16_stereo((folder.path / "loop-a").string(), FRAMES.data(), 4, error));
    EXPECT_NE(error.find("loop-a"), std::string::npos) << error;
}

// A FIFO is opened and written into, never replaced; its reader gets the header of a stream,
// whose sizes are not known when it goes out, and then the samples.
TEST(WavFile, AFifoIsWrittenThroughWithTheStreamingHeader) {
    TempFolder folder("korvex-wav");
    fs::path fifo = folder.path / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Node before = node(fifo);
    // The reader is there first, so that the writer's open does not wait; the few bytes fit in
    // the pipe's buffer.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::string error;
    ASSERT_TRUE(wav_file_write_pcm16_stereo(fifo.string(), FRAMES.data(), 4, error)) << error;
    std::vector<uint8_t> b(4096);
    ssize_t got = read(reader, b.data(), b.size());
    close(reader);
    ASSERT_EQ(got, 44 + 16);
    b.resize(static_cast<size_t>(got));
    EXPECT_EQ(tag(b, 0), "RIFF");
    EXPECT_EQ(u32(b, 4), 0xFFFFFFFFu);
    EXPECT_EQ(tag(b, 8), "WAVE");
    EXPECT_EQ(u16(b, 22), 2);
    EXPECT_EQ(tag(b, 36), "data");
    EXPECT_EQ(u32(b, 40), 0xFFFFFFFFu);
    EXPECT_EQ(std::memcmp(b.data() + 44, FRAMES.data(), 16), 0);
    EXPECT_TRUE(node(fifo) == before) << "the FIFO was replaced";
    EXPECT_EQ(folder.entries(), 1u);
}

// A replaced file keeps its permissions (not a set-user bit: the contents are new) and, where
// the writer may give it, its owner; a file its user may not write is not replaced, even where
// the folder would let the writer rename over it.
TEST(WavFile, AReplacedFileKeepsItsPermissionsAndOwnerAndAReadOnlyOneStays) {
    TempFolder folder("korvex-wav");
    std::string error;
    struct Case {
        mode_t before;
        mode_t after;
    } modes[] = {{0640, 0640}, {0604, 0604}, {04755, 0755}};
    for (const Case& c : modes) {
        fs::path kept = folder.path / "kept.wav";
        std::ofstream(kept) << "old";
        ASSERT_EQ(chmod(kept.c_str(), c.before), 0);
        // Root may give a file to anyone: the replacement then belongs to the same user.
        bool other_owner = geteuid() == 0 && chown(kept.c_str(), NOBODY, NOBODY) == 0;
        ASSERT_TRUE(wav_file_write_pcm16_stereo(kept.string(), FRAMES.data(), 4, error)) << error;
        struct stat after {};
        ASSERT_EQ(stat(kept.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, c.after) << std::oct << c.before;
        if (other_owner) {
            EXPECT_EQ(after.st_uid, NOBODY);
            EXPECT_EQ(after.st_gid, NOBODY);
        }
        fs::remove(kept);
    }

    fs::path read_only = folder.path / "read-only.wav";
    std::ofstream(read_only) << "old";
    fs::permissions(read_only, fs::perms(0444));
    fs::permissions(folder.path, fs::perms(0777));
    // Root may write any file: the write is tried as another user then.
    pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
        std::string reason;
        bool written = wav_file_write_pcm16_stereo(read_only.string(), FRAMES.data(), 4, reason);
        _exit(written ? 1 : reason.find("Permission denied") == std::string::npos ? 2 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(read_wav_bytes(read_only), std::vector<uint8_t>({'o', 'l', 'd'}));
    EXPECT_EQ(folder.entries(), 1u);
}

TEST(WavFile, AppendedPiecesMakeTheSameFileAsOneWrite) {
    TempFolder folder("korvex-wav");
    const std::vector<int16_t>& frames = FRAMES;
    std::string error;
    ASSERT_TRUE(
        wav_file_write_pcm16_stereo((folder.path / "whole.wav").string(), frames.data(), 4, error));
    WavWriter writer;
    ASSERT_TRUE(
        wav_writer_open(writer, (folder.path / "pieces.wav").string(), WAV_PCM16_STEREO, error));
    EXPECT_FALSE(fs::exists(folder.path / "pieces.wav")); // not before it is complete
    ASSERT_TRUE(wav_writer_append(writer, frames.data(), 4, error));
    ASSERT_TRUE(wav_writer_append(writer, frames.data() + 2, 12, error));
    ASSERT_TRUE(wav_writer_finish(writer, error)) << error;
    EXPECT_EQ(read_wav_bytes(folder.path / "pieces.wav"), read_wav_bytes(folder.path / "whole.wav"));
    EXPECT_EQ(folder.entries(), 2u);
}

TEST(WavFile, AudioBeyondWhatTheHeaderCanCountIsRefusedAndLeavesNothing) {
    TempFolder folder("korvex-wav");
    WavWriter writer;
    std::string error;
    ASSERT_TRUE(
        wav_writer_open(writer, (folder.path / "long.wav").string(), WAV_PCM16_STEREO, error));
    // As if almost 4 GiB had been written: the RIFF size, 36 bytes of header after it and the
    // data, is 32-bit.
    writer.data_bytes = 0xFFFFFFFFu - 36 - 8;
    const int16_t frame[2] = {1, 2};
    ASSERT_TRUE(wav_writer_append(writer, frame, 4, error));
    ASSERT_TRUE(wav_writer_append(writer, frame, 4, error));
    EXPECT_FALSE(wav_writer_append(writer, frame, 4, error));
    EXPECT_NE(error.find("too much audio"), std::string::npos) << error;
    EXPECT_EQ(folder.entries(), 0u);
}

// A link in a shared folder (sticky, writable by everyone, as /tmp) that belongs to another
// user could have been planted there to make the writer replace a file of the writer's own: it
// is followed only where the system's protection of such folders would follow it, whether or
// not the system has that protection on. At every step of a chain of links.
TEST(WavFile, ALinkAnotherUserCouldHavePlantedIsNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "links of another user are made as root";
    struct Case {
        const char* what;
        mode_t folder_mode;
        uid_t folder_owner;
        uid_t link_owner;
        bool through_a_link; // reached through a link of the writer's own in an ordinary folder
        bool followed;
    } cases[] = {
        {"another user's link in a shared folder", 01777, 0, NOBODY, false, false},
        {"the same, at the end of a chain", 01777, 0, NOBODY, true, false},
        {"the writer's own link there", 01777, 0, 0, false, true},
        {"the folder owner's link there", 01777, NOBODY, NOBODY, false, true},
        {"another user's link in a folder that is not sticky", 0777, 0, NOBODY, false, true},
        {"another user's link in a sticky folder only its owner writes", 01755, 0, NOBODY, false,
         true},
    };
    for (const Case& c : cases) {
        TempFolder folder("korvex-wav");
        fs::path shared = folder.path / "shared";
        fs::create_directory(shared);
        ASSERT_EQ(chmod(shared.c_str(), c.folder_mode), 0);
        ASSERT_EQ(chown(shared.c_str(), c.folder_owner, c.folder_owner), 0);
        fs::path target = folder.path / "root-only";
        std::ofstream(target) << "root's";
        fs::permissions(target, fs::perms(0600));
        fs::path link = shared / "out.wav";
        fs::create_symlink(target, link);
        ASSERT_EQ(lchown(link.c_str(), c.link_owner, c.link_owner), 0);
        fs::path written = link;
        if (c.through_a_link) {
            written = folder.path / "entry.wav";
            fs::create_symlink(link, written);
        }
        std::string error;
        bool ok = wav_file_write_pcm16_stereo(written.string(), FRAMES.data(), 4, error);
        EXPECT_EQ(ok, c.followed) << c.what << ": " << error;
        EXPECT_EQ(read_wav_bytes(target).size(), c.followed ? 44u + 16u : 6u) << c.what;
        EXPECT_TRUE(fs::is_symlink(link)) << c.what;
        if (!c.followed) {
            EXPECT_EQ(error, "cannot write " + written.string() + ": the link " + link.string() +
                                 " is in a shared folder and belongs to another user: not followed");
        }
    }
}

// At a name Korvex makes itself (a slot's file) a link is never followed, wherever it is: it is
// taken for a file of another kind, and replaced itself when forced; what it points at stays.
TEST(WavFile, ALinkAtANameKorvexMakesIsReplacedNeverFollowed) {
    TempFolder folder("korvex-wav");
    fs::path precious = folder.path / "precious.wav";
    std::ofstream(precious) << std::string("RIFF\0\0\0\0WAVE keep", 17);
    fs::path slot = folder.path / "slot02.wav";
    fs::create_symlink(precious, slot);
    std::string error;
    EXPECT_FALSE(output_replaceable(slot.string(), OutputFormat::wav, error, OutputNaming::own));
    EXPECT_NE(error.find("--force"), std::string::npos) << error;
    EXPECT_TRUE(output_replaceable(slot.string(), OutputFormat::wav, error));
    const double one = 1.0;
    ASSERT_TRUE(wav_file_write_doubles(slot.string(), &one, 1, error, OutputNaming::own)) << error;
    EXPECT_EQ(read_wav_bytes(precious).size(), 17u);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(slot)));
    EXPECT_EQ(read_wav_bytes(slot).size(), 58u + 8u);
    EXPECT_EQ(folder.entries(), 2u);
}

// A name up to the longest a folder takes (255 bytes) is written, with no name meanwhile and
// with a temporary one alike: the temporary's name does not grow with the output's.
TEST(WavFile, TheLongestNamesAreWrittenEitherWay) {
    for (bool named : {false, true}) {
        for (size_t length : {249u, 255u}) {
            TempFolder folder("korvex-wav");
            fs::path path = folder.path / (std::string(length - 4, 'n') + ".wav");
            int result = in_child([&] {
                if (named && !refuse_unnamed_files()) return 3;
                std::string error;
                bool ok = wav_file_write_pcm16_stereo(path.string(), FRAMES.data(), 4, error);
                if (!ok) std::fprintf(stderr, "%s\n", error.c_str());
                return ok ? 0 : 1;
            });
            EXPECT_EQ(result, 0) << length << (named ? " named" : " unnamed");
            EXPECT_EQ(read_wav_bytes(path).size(), 44u + 16u);
            EXPECT_EQ(folder.entries(), 1u);
        }
    }
}

// With no name until it is complete, an unfinished file goes with its writer, even one killed
// in a way no handler sees.
TEST(WavFile, AnUnfinishedFileDoesNotOutliveItsWriter) {
    TempFolder folder("korvex-wav");
    if (!unnamed_files_work(folder.path)) GTEST_SKIP() << "no files without a name here";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
        WavWriter writer;
        std::string error;
        if (!wav_writer_open(writer, (folder.path / "cut.wav").string(), WAV_PCM16_STEREO, error) ||
            !wav_writer_append(writer, FRAMES.data(), 16, error) || std::fflush(writer.out.file) != 0)
            _exit(1);
        (void)!write(ready[1], "w", 1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char written = 0;
    EXPECT_EQ(read(ready[0], &written, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(folder.entries(), 0u);
}

// Under a temporary name, the writer's handlers remove the file on a signal that ends the
// program, and leave the caller's own dispositions as they were: an ignored signal stays
// ignored, and the caller's handler still gets its signal (after the file is gone) and is its
// handler again once the file is complete or given up.
namespace signalled {
volatile sig_atomic_t heard = 0;
void hear(int) {
    heard = 1;
}
} // namespace signalled

TEST(WavFile, UnderATemporaryNameTheCallersSignalsAreKept) {
    TempFolder folder("korvex-wav");
    fs::path path = folder.path / "out.wav";
    auto disposition = [](int signal_number) {
        struct sigaction now {};
        sigaction(signal_number, nullptr, &now);
        return now.sa_handler;
    };
    int result = in_child([&] {
        if (!refuse_unnamed_files()) return 10;
        std::signal(SIGHUP, SIG_IGN);
        std::signal(SIGUSR1, signalled::hear);
        WavWriter writer;
        std::string error;
        if (!wav_writer_open(writer, path.string(), WAV_PCM16_STEREO, error)) return 11;
        if (folder.entries() != 1) return 12; // the temporary, named
        if (disposition(SIGHUP) != SIG_IGN) return 13;
        std::raise(SIGHUP);
        std::raise(SIGUSR1);
        if (!signalled::heard) return 14;
        if (folder.entries() != 0) return 15;
        if (disposition(SIGUSR1) != signalled::hear) return 16;
        wav_writer_abandon(writer);
        if (!wav_writer_open(writer, path.string(), WAV_PCM16_STEREO, error) ||
            !wav_writer_finish(writer, error))
            return 17;
        if (disposition(SIGHUP) != SIG_IGN || disposition(SIGUSR1) != signalled::hear ||
            disposition(SIGTERM) != SIG_DFL || disposition(SIGQUIT) != SIG_DFL)
            return 18;
        return 0;
    });
    EXPECT_EQ(result, 0) << "10 no filter, 11 not opened, 12 no temporary, 13 SIGHUP not ignored,"
                            " 14 handler not reached, 15 temporary left, 16 handler not back,"
                            " 17 not written, 18 dispositions changed";
    EXPECT_EQ(read_wav_bytes(path).size(), 44u);
}

TEST(WavFile, AnAbandonedFileLeavesNothing) {
    TempFolder folder("korvex-wav");
    WavWriter writer;
    std::string error;
    ASSERT_TRUE(
        wav_writer_open(writer, (folder.path / "gone.wav").string(), WAV_PCM16_STEREO, error));
    const int16_t frame[2] = {1, 2};
    ASSERT_TRUE(wav_writer_append(writer, frame, 4, error));
    wav_writer_abandon(writer);
    wav_writer_abandon(writer);
    EXPECT_EQ(folder.entries(), 0u);
}

} // namespace
