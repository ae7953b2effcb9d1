// Where korvex writes: --render into a regular file (replaced whole), through a symlink, into a
// FIFO, a device or standard output (written straight into, never replaced, never a terminal);
// the checks made before a render starts; and --dump-slots making its folder and its files.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "driver/folders.h"
#include "driver/render_command.h"
#include "korvex/korvex.h"
#include "module/xm_writer.h"
#include "tests/driver/program_runner.h"
#include "tests/support/temp_files.h"

namespace fs = std::filesystem;

namespace {

uint32_t u32(const std::string& b, size_t at) {
    auto byte = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])); };
    return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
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

// Two seconds of the performance: short, and more than a pipe's buffer holds.
std::vector<std::string> render_into(const std::string& output) {
    return {"--render", output, "--seconds", "2"};
}

// The render into a regular file, which every other output is compared with.
const std::string& reference_render() {
    static const std::string bytes = [] {
        TempFolder folder("korvex-output");
        ProgramRun run = run_with_pipes(render_into((folder.path / "ref.wav").string()), {}, 300);
        EXPECT_EQ(run.exit_code, 0) << run.errors;
        return file_bytes(folder.path / "ref.wav");
    }();
    return bytes;
}

// A WAV whose size was not known when its header went out: the stream sizes, then the same
// format and sound as the file.
void expect_streamed(const std::string& wav, const std::string& what) {
    const std::string& file = reference_render();
    ASSERT_GT(file.size(), 44u + 65536u);
    ASSERT_EQ(wav.size(), file.size()) << what;
    EXPECT_EQ(wav.substr(0, 4), "RIFF") << what;
    EXPECT_EQ(u32(wav, 4), 0xFFFFFFFFu) << what;
    EXPECT_EQ(wav.substr(8, 28), file.substr(8, 28)) << what;
    EXPECT_EQ(wav.substr(36, 4), "data") << what;
    EXPECT_EQ(u32(wav, 40), 0xFFFFFFFFu) << what;
    EXPECT_TRUE(wav.compare(44, std::string::npos, file, 44) == 0) << what << ": other samples";
}

// Gives the calling process a mount namespace of its own in which `folder` stands in for /dev:
// whatever the program does to /dev/null then happens to the node in `folder`. False where
// this process may not do so.
bool private_dev(const fs::path& folder) {
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(folder.c_str(), "/dev", nullptr, MS_BIND, nullptr) == 0;
}

} // namespace

TEST(Output, ARegularFileGetsTheRealSizes) {
    const std::string& wav = reference_render();
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(u32(wav, 4), wav.size() - 8);
    EXPECT_EQ(u32(wav, 40), wav.size() - 44);
}

// "-" and a FIFO are streams: the WAV goes straight into them, with the streaming header.
TEST(Output, StandardOutputAndAFifoGetTheStreamWithTheSameSound) {
    ProgramRun piped = run_with_pipes(render_into("-"), {}, 300);
    ASSERT_EQ(piped.exit_code, 0) << piped.errors;
    EXPECT_NE(piped.errors.find("Rendered "), std::string::npos) << "progress stays on stderr";
    expect_streamed(piped.output, "standard output");

    TempFolder folder("korvex-output");
    fs::path fifo = folder.path / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Node before = node(fifo);
    // The reader is there before the program opens the FIFO and reads while it writes.
    int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::atomic<bool> finished = false;
    std::string received;
    std::thread reading([&] {
        char chunk[65536];
        for (;;) {
            ssize_t count = read(reader, chunk, sizeof chunk);
            if (count > 0) {
                received.append(chunk, static_cast<size_t>(count));
            } else if (finished) {
                while ((count = read(reader, chunk, sizeof chunk)) > 0)
                    received.append(chunk, static_cast<size_t>(count));
                return;
            } else {
                usleep(1000);
            }
        }
    });
    ProgramRun run = run_with_pipes(render_into(fifo.string()), {}, 300);
    finished = true;
    reading.join();
    close(reader);
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    expect_streamed(received, "FIFO");
    EXPECT_TRUE(node(fifo) == before) << "the FIFO was replaced";
    EXPECT_EQ(folder.entries(), 1u);
}

// Standard output redirected into a file: `> file` lets the writer go back and finish the
// header; `>> file` appends wherever the file ends, so the header stays the stream's.
TEST(Output, StandardOutputIntoAFileIsFinishedWhereItCanBe) {
    TempFolder folder("korvex-output");
    fs::path path = folder.path / "out.wav";
    for (int flags : {O_TRUNC, O_APPEND}) {
        std::ofstream(path, std::ios::binary) << "before";
        ProgramRun run = run_with_pipes(render_into("-"), {}, 300, [&] {
            int fd = open(path.c_str(), O_WRONLY | flags);
            dup2(fd, STDOUT_FILENO);
            close(fd);
        });
        ASSERT_EQ(run.exit_code, 0) << run.errors;
        EXPECT_EQ(run.output, "");
        std::string bytes = file_bytes(path);
        if (flags == O_TRUNC) {
            EXPECT_TRUE(bytes == reference_render()) << "the header was not finished";
        } else {
            ASSERT_EQ(bytes.substr(0, 6), "before");
            expect_streamed(bytes.substr(6), "appended to a file");
        }
    }
}

// A symlink is followed: the file it names gets the WAV, the link stays, nothing is left over.
TEST(Output, ASymlinkIsFollowedToItsFile) {
    TempFolder folder("korvex-output");
    fs::create_directory(folder.path / "links");
    fs::create_directory(folder.path / "files");
    // An earlier WAV file (only its start tells: a file of another kind is not replaced).
    std::ofstream(folder.path / "files" / "song.wav", std::ios::binary)
        << std::string("RIFF\0\0\0\0WAVE", 12) << std::string(100000, 'x');
    fs::path link = folder.path / "links" / "song.wav";
    fs::create_symlink("../files/song.wav", link);
    ProgramRun run = run_with_pipes(render_into(link.string()), {}, 300);
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), "../files/song.wav");
    EXPECT_TRUE(file_bytes(folder.path / "files" / "song.wav") == reference_render());
    EXPECT_EQ(
        std::distance(fs::directory_iterator(folder.path / "files"), fs::directory_iterator()), 1);
}

// /dev/null stays the device, and takes the whole render. Run where a fault cannot harm the
// machine: as root, inside a mount namespace of the program's own where a stand-in folder is
// /dev; as another user, on the real /dev/null, which such a user cannot replace.
TEST(Output, DevNullStaysTheDevice) {
    Node real_before = node("/dev/null");
    ASSERT_EQ(real_before.type, static_cast<mode_t>(S_IFCHR));
    TempFolder dev("korvex-output");
    std::function<void()> in_child;
    if (geteuid() == 0) {
        ASSERT_EQ(mknod((dev.path / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
        pid_t probe = fork();
        if (probe == 0) _exit(private_dev(dev.path) && open("/dev/null", O_WRONLY) >= 0 ? 0 : 1);
        int status = 0;
        waitpid(probe, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            GTEST_SKIP() << "as root, /dev/null is written only in a mount namespace of its own";
        in_child = [&] {
            if (!private_dev(dev.path)) _exit(125); // never the real /dev/null
        };
    }
    Node stand_in_before = node(dev.path / "null");
    ProgramRun run = run_with_pipes(render_into("/dev/null"), {}, 300, in_child);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_NE(run.errors.find("Rendered "), std::string::npos) << run.errors;
    EXPECT_TRUE(node("/dev/null") == real_before);
    if (geteuid() == 0) {
        EXPECT_TRUE(node(dev.path / "null") == stand_in_before) << "/dev/null was replaced";
        EXPECT_EQ(dev.entries(), 1u) << "something was made in /dev";
    }
}

TEST(Output, DumpSlotsMakesItsFolder) {
    TempFolder folder("korvex-output");
    fs::path slots = folder.path / "a" / "b" / "c";
    ProgramRun run = run_with_pipes({"--dump-slots", slots.string()}, {}, 300);
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_TRUE(fs::exists(slots / "slot02.wav")); // the first slot the render program fills

    // A file in the way is one line and exit code 2, before any work.
    std::ofstream(folder.path / "file") << "x";
    ProgramRun blocked =
        run_with_pipes({"--dump-slots", (folder.path / "file/slots").string()}, {}, 300);
    EXPECT_EQ(blocked.exit_code, 2);
    EXPECT_EQ(blocked.errors, "korvex: cannot create folder " + (folder.path / "file").string() +
                                  ": it is there, but not a folder\n");
}

// --dump-slots into a shared folder (sticky, writable by everyone) where another user planted a
// link at a slot's name: the link is never followed, and the file it points at stays as it was.
// Without --force the dump is refused before any work; with it the link itself is replaced.
TEST(Output, DumpSlotsNeverFollowsALinkAtASlotsName) {
    TempFolder folder("korvex-output");
    fs::path shared = folder.path / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms(01777));
    fs::path secret = folder.path / "secret";
    std::ofstream(secret) << "the writer's own";
    fs::permissions(secret, fs::perms(0600));
    fs::path planted = shared / "slot02.wav";
    fs::create_symlink(secret, planted);
    if (geteuid() == 0) {
        ASSERT_EQ(lchown(planted.c_str(), 65534, 65534), 0);
    }

    ProgramRun refused = run_with_pipes({"--dump-slots", shared.string()}, {}, 300);
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_EQ(refused.errors, "korvex: " + planted.string() +
                                  " is a link, and Korvex follows no link at a name it makes: "
                                  "not replaced (--force replaces the link itself)\n");
    EXPECT_TRUE(fs::is_symlink(planted));

    ProgramRun forced = run_with_pipes({"--dump-slots", shared.string(), "--force"}, {}, 300);
    EXPECT_EQ(forced.exit_code, 0) << forced.errors;
    EXPECT_EQ(file_bytes(secret), "the writer's own");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(planted)));
    EXPECT_EQ(file_bytes(planted).substr(0, 4), "RIFF");
}

// Binary output is not for a screen: "-" on a terminal is refused, as compressors do, in one
// line and before any work.
TEST(Output, StandardOutputOnATerminalIsRefused) {
    for (const char* option : {"--render", "--export-xm"}) {
        ProgramRun run = run_in_terminal(
            {option, "-"}, {}, [](const std::string&) { return std::string(); }, 60);
        EXPECT_EQ(run.exit_code, 2) << option;
        EXPECT_EQ(run.output, "korvex: cannot write standard output: it is a terminal (send it "
                              "to a file or a pipe)\n")
            << option;
    }
}

TEST(Folders, MakesEveryMissingFolderAndKeepsExistingOnes) {
    TempFolder folder("korvex-output");
    std::ofstream(folder.path / "file") << "x";
    fs::create_directory(folder.path / "real");
    fs::create_directory_symlink("real", folder.path / "link");
    struct Case {
        std::string path; // under the folder
        std::string made; // a folder that must then exist
    } cases[] = {
        {"one", "one"},
        {"a/b/c", "a/b/c"},
        {"trailing/slash/", "trailing/slash"},
        {"double//slash", "double/slash"},
        {"a/b", "a/b"},                 // already there
        {"link/inside", "real/inside"}, // through a link to a folder
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_TRUE(make_folders((folder.path / c.path).string(), error)) << c.path << error;
        EXPECT_TRUE(fs::is_directory(folder.path / c.made)) << c.path;
    }
    for (const char* blocked : {"file", "file/below"}) {
        std::string error;
        EXPECT_FALSE(make_folders((folder.path / blocked).string(), error)) << blocked;
        EXPECT_EQ(error, "cannot create folder " + (folder.path / "file").string() +
                             ": it is there, but not a folder");
    }
    // A path too long to be made leaves none of the folders made on the way.
    std::string deep = (folder.path / "deep").string();
    while (deep.size() < 5000)
        deep += "/" + std::string(99, 'd');
    std::string too_long;
    EXPECT_FALSE(make_folders(deep, too_long));
    EXPECT_NE(too_long.find("File name too long"), std::string::npos) << too_long;
    EXPECT_FALSE(fs::exists(folder.path / "deep"));

    // Another user's link in a shared sticky folder is not followed to a folder of the writer's.
    if (geteuid() == 0) {
        fs::create_directory(folder.path / "shared");
        fs::permissions(folder.path / "shared", fs::perms(01777));
        fs::path planted = folder.path / "shared" / "slots";
        fs::create_directory_symlink(folder.path / "real", planted);
        ASSERT_EQ(lchown(planted.c_str(), 65534, 65534), 0);
        std::string refused;
        EXPECT_FALSE(make_folders((planted / "inside").string(), refused));
        EXPECT_EQ(refused, "cannot use folder " + planted.string() +
                               ": it is a link in a shared folder and belongs to another user: "
                               "not followed");
        EXPECT_FALSE(make_folders(planted.string(), refused));
    }

    // Relative paths start from the working folder.
    fs::path was = fs::current_path();
    fs::current_path(folder.path);
    std::string error;
    EXPECT_TRUE(make_folders("relative/path", error)) << error;
    fs::current_path(was);
    EXPECT_TRUE(fs::is_directory(folder.path / "relative" / "path"));
}

// The module being played is never the output, under any name.
TEST(RenderOutput, TheInputModuleIsRefusedUnderAnyName) {
    TempFolder folder("korvex-output");
    fs::path module = folder.path / "song.xm";
    std::ofstream(module) << "module";
    std::ofstream(folder.path / "other.wav") << "other";
    fs::create_hard_link(module, folder.path / "hard.xm");
    fs::create_symlink("song.xm", folder.path / "soft.xm");
    struct Case {
        std::string output;
        bool refused;
    } cases[] = {
        {module.string(), true},
        {(folder.path / "." / "song.xm").string(), true},
        {(folder.path / "hard.xm").string(), true},
        {(folder.path / "soft.xm").string(), true},
        {(folder.path / "other.wav").string(), false},
        {(folder.path / "new.wav").string(), false},
    };
    const std::vector<std::string> inputs = {(folder.path / "missing.xm").string(),
                                             module.string()};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(render_output_distinct(c.output, inputs, error), !c.refused) << c.output;
        if (c.refused) {
            EXPECT_EQ(error, "cannot write " + c.output + ": it is the module " + module.string());
        }
    }
    std::string error;
    EXPECT_TRUE(render_output_distinct(module.string(), {}, error)) << "the built-in song";
}

// A module read from standard input is the output too when standard output goes into the same
// file (`korvex - --render - <m.xm >>m.xm`): refused as a named module is, and the module stays
// as it was.
TEST(RenderOutput, TheModuleOnStandardInputIsRefusedAsTheOutput) {
    TempFolder folder("korvex-output");
    fs::path module = folder.path / "m.xm";
    std::ofstream(module) << "module";
    for (const char* option : {"--render", "--export-xm"}) {
        ProgramRun run = run_with_pipes({"-", option, "-"}, {}, 60, [&] {
            dup2(open(module.c_str(), O_RDONLY), STDIN_FILENO);
            dup2(open(module.c_str(), O_WRONLY | O_APPEND), STDOUT_FILENO);
        });
        EXPECT_EQ(run.exit_code, 2) << option;
        EXPECT_EQ(run.errors, "korvex: cannot write standard output: it is the module read from "
                              "standard input\n")
            << option;
        EXPECT_EQ(file_bytes(module), "module") << option;
    }
}

// A table of files in an output's place: what `args_for(path)` (with --force where a case says)
// does to each. A refused one keeps its bytes and gets the line that names `kind`; any other is
// replaced with `written`.
struct ReplaceCase {
    const char* name;
    std::string content; // "" with `exists`: an empty file
    bool exists;
    bool force;
    int exit_code;
};

void expect_replacements(const fs::path& folder, const std::vector<ReplaceCase>& cases,
                         const std::function<std::vector<std::string>(const std::string&)>& args_for,
                         const std::string& kind, const std::string& written) {
    for (const ReplaceCase& c : cases) {
        fs::path path = folder / c.name;
        if (c.exists) std::ofstream(path, std::ios::binary) << c.content;
        std::vector<std::string> args = args_for(path.string());
        if (c.force) args.push_back("--force");
        ProgramRun run = run_with_pipes(args, {}, 300);
        EXPECT_EQ(run.exit_code, c.exit_code) << c.name << ": " << run.errors;
        if (c.exit_code == 2) {
            EXPECT_EQ(run.errors, "korvex: " + path.string() + " exists and is not " + kind +
                                      ": not replaced (--force replaces it)\n");
            EXPECT_EQ(file_bytes(path), c.content) << c.name;
        } else {
            EXPECT_TRUE(file_bytes(path) == written) << c.name;
        }
    }
}

// `korvex --render v.xm` with the module's name in the output's place: a file of another kind
// is never replaced (unless forced); a WAV file, an empty file or a new name is.
TEST(RenderOutput, AFileOfAnotherKindIsNotReplacedUnlessForced) {
    TempFolder folder("korvex-output");
    const std::string module_bytes = "Extended Module: a tune";
    expect_replacements(folder.path,
                        {
                            {"tune.xm", module_bytes, true, false, 2},
                            {"short.txt", "RIFF", true, false, 2},
                            {"tune-forced.xm", module_bytes, true, true, 0},
                            {"old.wav", "", true, false, 0},
                            {"new.wav", "", false, false, 0},
                        },
                        render_into, "a WAV file", reference_render());
    // An earlier WAV is replaced as easily.
    fs::path again = folder.path / "new.wav";
    EXPECT_EQ(run_with_pipes(render_into(again.string()), {}, 300).exit_code, 0);
}

// The module --export-xm writes: Korvex's own song with its synthesized samples (the library's
// export of it); an older module, an empty file or a new name is replaced, a WAV file only when
// forced, and the song's own module never.
TEST(ExportXm, WritesTheSongAndReplacesOnlyAModule) {
    TempFolder folder("korvex-output");
    korvex_song* builtin = korvex_song_load_builtin(nullptr, nullptr, 0);
    ASSERT_NE(builtin, nullptr);
    std::string expected(korvex_song_export_xm(builtin, nullptr, 0), '\0');
    korvex_song_export_xm(builtin, expected.data(), expected.size());
    korvex_song_free(builtin);
    const std::string wav = "RIFF\x04\0\0\0WAVEdata";
    expect_replacements(
        folder.path,
        {
            {"old.xm", "Extended Module: older", true, false, 0},
            {"empty.xm", "", true, false, 0},
            {"new.xm", "", false, false, 0},
            {"take.wav", wav, true, false, 2},
            {"forced.wav", wav, true, true, 0},
        },
        [](const std::string& path) { return std::vector<std::string>{"--export-xm", path}; },
        "an XM module", expected);
    fs::path module = folder.path / "old.xm";
    ProgramRun itself = run_with_pipes({module.string(), "--export-xm", module.string()}, {}, 300);
    EXPECT_EQ(itself.exit_code, 2);
    EXPECT_EQ(itself.errors,
              "korvex: cannot write " + module.string() + ": it is the module " + module.string() +
                  "\n");
}

TEST(RenderSeconds, TheLongestRenderThatFitsAWavFile) {
    // (4294967295 - 36) bytes / 3536 per block = 1214640 blocks of at least 18 ms.
    EXPECT_EQ(RENDER_MAX_SECONDS, 21863.0);
    std::string error;
    for (double seconds : {0.001, 120.0, 21600.0, 21863.0})
        EXPECT_TRUE(render_seconds_fit(seconds, error)) << seconds;
    for (double seconds : {21863.01, 86400.0})
        EXPECT_FALSE(render_seconds_fit(seconds, error)) << seconds;
    EXPECT_EQ(error, "--seconds 86400 does not fit one WAV file: a render holds at most 21863 "
                     "seconds of song time");
}

// The limit above rests on every block adding at least 18 ms of song time, for any tempo an
// XM song can set with Fxx (up to 255 BPM), changed at any tick.
TEST(RenderSeconds, EveryBlockAddsAtLeastTheSongTimeTheLimitCounts) {
    struct Case {
        uint16_t speed, bpm;
        bool tempo_changes; // an Fxx on every row, each row one tick long
    } cases[] = {{6, 32, false},  {6, 120, false}, {6, 125, false}, {3, 200, false},
                 {1, 254, false}, {1, 255, false}, {1, 255, true}};
    for (const Case& c : cases) {
        XmModule module;
        module.speed = c.speed;
        module.bpm = c.bpm;
        module.channels = 2;
        XmPattern pattern;
        for (int row = 0; c.tempo_changes && row < 64; row++) {
            int bpm = 32 + (row * 97) % 224; // 32..255, in no order
            xm_set_cell(pattern, module.channels, row, 0, {0, 0, 0, 0xF, uint8_t(bpm)});
        }
        module.patterns = {pattern};
        std::vector<uint8_t> bytes = xm_write(module);
        char reason[256];
        korvex_song* song =
            korvex_song_load_memory(bytes.data(), bytes.size(), reason, sizeof reason);
        ASSERT_NE(song, nullptr) << reason;
        korvex_player* player = korvex_player_create(song);
        std::vector<int16_t> pcm(KORVEX_BLOCK_FRAMES * KORVEX_CHANNELS);
        uint32_t previous = 0;
        int32_t least = INT32_MAX;
        for (int block = 0; block < 3000; block++) {
            korvex_player_read(player, pcm.data(), KORVEX_BLOCK_FRAMES);
            korvex_position at;
            korvex_player_position(player, &at);
            least = std::min(least, static_cast<int32_t>(at.time_ms - previous));
            previous = at.time_ms;
        }
        EXPECT_GE(least, RENDER_MIN_MS_PER_BLOCK) << c.bpm << " BPM";
        korvex_player_free(player);
        korvex_song_free(song);
    }
}
