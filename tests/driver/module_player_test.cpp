// The module player, run as a person would: the header, pause, seek, next and previous module
// and quit under a terminal; what it does without a device or a terminal; files played to their
// end; --info and --version; inputs that are not regular files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "module/xm_writer.h"
#include "tests/driver/program_runner.h"
#include "tests/support/mod_writer.h"
#include "tests/support/seed_modules.h"
#include "tests/support/temp_files.h"

namespace {

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// A 15-second module with notes from its first row (it ends with a jump back).
std::string short_module(const std::string& name) {
    std::string path = temporary_path(name);
    for (const auto& [seed, module] : seed_modules())
        if (seed == "replay_linear") write_file(path, xm_write(module));
    return path;
}

// The real time of the last status line in `output` ("0:12.34"), in seconds; -1 when none.
double last_status_seconds(const std::string& output) {
    static const std::regex time_form(R"((\d+):(\d\d)\.(\d\d) / )");
    double seconds = -1;
    for (auto it = std::sregex_iterator(output.begin(), output.end(), time_form);
         it != std::sregex_iterator(); ++it)
        seconds = std::stoi((*it)[1]) * 60 + std::stoi((*it)[2]) + std::stoi((*it)[3]) / 100.0;
    return seconds;
}

// Types each key of `script` once the output holds the text that goes with it.
struct Step {
    std::string wait_for; // text that must have appeared since the previous key
    std::function<bool(const std::string&)> ready;
    std::string keys;
};

std::function<std::string(const std::string&)> follow(std::vector<Step> steps) {
    auto next = std::make_shared<size_t>(0);
    auto from = std::make_shared<size_t>(0);
    return [=](const std::string& output) -> std::string {
        if (*next >= steps.size()) return "";
        const Step& step = steps[*next];
        std::string since = output.substr(*from);
        if (since.find(step.wait_for) == std::string::npos) return "";
        if (step.ready && !step.ready(since)) return "";
        ++*next;
        *from = output.size();
        return step.keys;
    };
}

TEST(ModulePlayer, HeaderPauseSeekAndQuitUnderATerminal) {
    std::string path = short_module("short.xm");
    auto moving = [](const std::string& s) { return last_status_seconds(s) > 0.2; };
    ProgramRun run = run_in_terminal(
        {path}, {"SDL_AUDIODRIVER=dummy"},
        follow({{"channels", moving, "\x1b[C"},
                {" / ", [](const std::string& s) { return last_status_seconds(s) >= 10.0; }, " "},
                {"paused", nullptr, "q"}}),
        120);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(run.terminal_restored);
    EXPECT_NE(
        run.output.find("Playing " + path + "\n  \"korvex test module\", 4 channels, 0:14.93\n"),
        std::string::npos)
        << run.output.substr(0, 300);
    EXPECT_NE(run.output.find("  paused"), std::string::npos);
    // Each status line is redrawn in place and erased to its end.
    EXPECT_NE(run.output.find("\r"
                              "ord  0/3  row "),
              std::string::npos);
    EXPECT_NE(run.output.find("\x1b[K"), std::string::npos);
    std::remove(path.c_str());
}

TEST(ModulePlayer, NextAndPreviousModule) {
    std::string first = short_module("first.xm");
    std::string second = short_module("second.xm");
    ProgramRun run = run_in_terminal(
        {first, second}, {"SDL_AUDIODRIVER=dummy"},
        follow({{"(1/2)", [](const std::string& s) { return s.find(" / ") != std::string::npos; },
                 "n"},
                {"Playing " + second + " (2/2)", nullptr, "p"},
                {"Playing " + first + " (1/2)", nullptr, "\x1b"}}),
        120);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(run.terminal_restored);
    std::remove(first.c_str());
    std::remove(second.c_str());
}

// Keys as a terminal sends them: an arrow whose escape sequence comes in two parts is still an
// arrow (a seek, not Escape); keys that come together are read together, so a q behind held
// arrows quits before their seeks are made.
TEST(ModulePlayer, KeysAsTheTerminalSendsThem) {
    auto moving = [](const std::string& s) { return last_status_seconds(s) > 0.2; };
    std::string path = short_module("keys.xm");
    ProgramRun split = run_in_terminal(
        {path}, {"SDL_AUDIODRIVER=dummy"},
        follow({{"channels", moving, std::string("\x1b\0[C", 4)},
                {" / ", [](const std::string& s) { return last_status_seconds(s) >= 10.0; }, "q"}}),
        120);
    EXPECT_EQ(split.exit_code, 0) << split.output;
    EXPECT_GE(last_status_seconds(split.output), 10.0) << "the split arrow did not seek";

    std::string long_song = temporary_path("keys-long.xm");
    ASSERT_EQ(run_with_pipes({"--export-xm", long_song, "--force"}, {}, 60).exit_code, 0);
    ProgramRun held =
        run_in_terminal({long_song}, {"SDL_AUDIODRIVER=dummy"},
                        follow({{"channels", moving, "\x1b[C\x1b[C\x1b[C\x1b[Cq"}}), 120);
    EXPECT_EQ(held.exit_code, 0) << held.output;
    EXPECT_LT(last_status_seconds(held.output), 10.0) << "the arrows before q were seeks";
    std::remove(path.c_str());
    std::remove(long_song.c_str());
}

// Devices that cannot open: a sound system SDL does not know, and ALSA asked for a card that is
// not there (whose library, left alone, writes its own lines to standard error).
const std::vector<std::vector<std::string>> NO_DEVICE = {
    {"SDL_AUDIODRIVER=no-such-driver"},
    {"SDL_AUDIODRIVER=alsa", "AUDIODEV=hw:99"},
};

// Counts the times `text` appears in `output`.
size_t count_of(const std::string& output, const std::string& text) {
    size_t count = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1))
        count++;
    return count;
}

// Song time cannot move without a device, and without a terminal no key can end the run. The
// one line on standard error is the program's own.
TEST(ModulePlayer, WithoutADeviceOrATerminalTheRunEndsAtOnce) {
    std::string path = short_module("nodevice.xm");
    for (const std::vector<std::string>& environment : NO_DEVICE) {
        for (const std::vector<std::string>& args : {std::vector<std::string>{path}, {}}) {
            ProgramRun run = run_with_pipes(args, environment, 120);
            EXPECT_EQ(run.exit_code, 1) << run.errors;
            EXPECT_EQ(run.errors.rfind("korvex: no sound: no sound device could be opened (", 0),
                      0u)
                << run.errors;
            EXPECT_EQ(count_of(run.errors, "\n"), 1u) << run.errors;
            EXPECT_LT(run.output.size(), 4096u);
        }
    }
    std::remove(path.c_str());
}

// Under a terminal too a module's run ends at once: its status could never move. The one line
// says what to do instead.
TEST(ModulePlayer, WithoutADeviceUnderATerminalTheRunEndsWithWhatToDo) {
    std::string first = short_module("silent1.xm");
    std::string second = short_module("silent2.xm");
    for (const std::vector<std::string>& environment : NO_DEVICE) {
        // A q typed once the header is shown would end a run left waiting.
        ProgramRun run =
            run_in_terminal({first, second}, environment, follow({{"(1/2)", nullptr, "q"}}), 120);
        ASSERT_EQ(run.exit_code, 1) << run.output;
        EXPECT_TRUE(run.terminal_restored);
        EXPECT_EQ(count_of(run.output, "korvex: no sound: "), 1u) << run.output;
        EXPECT_NE(run.output.find("); render it with --render FILE.wav, or play it silently with "
                                  "SDL_AUDIODRIVER=dummy"),
                  std::string::npos)
            << run.output;
        EXPECT_EQ(run.output.find(" / "), std::string::npos) << "a status line was shown";
        EXPECT_EQ(run.output.find("(2/2)"), std::string::npos) << run.output;
        EXPECT_EQ(count_of(run.output, "ALSA lib"), 0u) << run.output;
    }
    std::remove(first.c_str());
    std::remove(second.c_str());
}

// With standard output in a file, a status line is printed only when it differs from the last.
TEST(ModulePlayer, StatusIntoAFileIsNotFlooded) {
    ProgramRun run = run_with_pipes({"--seconds", "3"}, {"SDL_AUDIODRIVER=dummy"}, 120);
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_LT(run.output.size(), 1u << 20);
    std::string previous;
    size_t start = run.output.find("ord ");
    ASSERT_NE(start, std::string::npos);
    for (size_t end = run.output.find('\r', start); end != std::string::npos;
         end = run.output.find('\r', start)) {
        std::string line = run.output.substr(start, end - start);
        EXPECT_NE(line, previous);
        previous = line;
        start = end + 1;
    }
}

// A module plays to its end, not to the embedded song's 120 s, unless --seconds says otherwise.
TEST(ModulePlayer, ModulesRenderToTheirEnd) {
    // One pattern of 64 rows at speed 31 and 32 BPM: 31 ticks of 3445 frames per row, 155 s.
    XmModule slow;
    slow.channels = 1;
    slow.speed = 31;
    slow.bpm = 32;
    slow.patterns.resize(1);
    slow.patterns[0].rows = 64;
    std::string path = temporary_path("slow.xm");
    write_file(path, xm_write(slow));
    std::string wav = temporary_path("slow.wav");
    ProgramRun run = run_with_pipes({path, "--render", wav}, {}, 300);
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    size_t frames = (file_bytes(wav).size() - 44) / 4;
    // The render ends with the block that holds the row tick after the last row.
    EXPECT_EQ(frames % 884, 0u);
    EXPECT_GE(frames, 64u * 31 * 3445);
    EXPECT_LT(frames, 64u * 31 * 3445 + 884);

    run = run_with_pipes({path, "--render", wav, "--seconds", "10"}, {}, 300);
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_LT((file_bytes(wav).size() - 44) / 4, 11u * 44100);

    ProgramRun info = run_with_pipes({"--info", path}, {}, 60);
    EXPECT_EQ(info.exit_code, 0);
    for (const char* line :
         {"format:       XM 1.04\n", "title:        korvex test module\n",
          "tracker:      korvex xm writer\n", "channels:     1\n", "orders:       1\n",
          "speed:        31\n", "BPM:          32\n", "frequencies:  linear\n",
          // 7732 blocks of 884 frames: 154.99 s of audio.
          "length:       2:34.99\n"})
        EXPECT_NE(info.output.find(line), std::string::npos) << line << info.output;
    std::remove(path.c_str());
    std::remove(wav.c_str());
}

// "m:ss.hh" of a real time given in frames, cut to the hundredth.
std::string frames_text(uint64_t frames) {
    uint64_t hundredths = frames * 100 / 44100;
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02llu.%02llu",
                  static_cast<unsigned long long>(hundredths / 6000),
                  static_cast<unsigned long long>(hundredths / 100 % 60),
                  static_cast<unsigned long long>(hundredths % 100));
    return text;
}

// The length --info gives is the audio --render writes: its frames over 44100, to the block.
// For every module of the test corpus, and the embedded module as a file of its own.
TEST(ModulePlayer, TheLengthIsTheAudioThatRenderWrites) {
    std::vector<std::string> paths;
    for (const auto& [name, module] : seed_modules()) {
        paths.push_back(temporary_path(name + ".xm"));
        write_file(paths.back(), xm_write(module));
    }
    std::string embedded =
        (std::filesystem::path(korvex_binary()).parent_path() / "data" / "korvex.xm").string();
    ASSERT_FALSE(file_bytes(embedded).empty()) << embedded;
    std::string wav = temporary_path("length.wav");
    std::vector<std::string> corpus = paths;
    corpus.push_back(embedded);
    for (const std::string& path : corpus) {
        ProgramRun render = run_with_pipes({path, "--render", wav}, {}, 300);
        ASSERT_EQ(render.exit_code, 0) << path << ": " << render.errors;
        uint64_t frames = (file_bytes(wav).size() - 44) / 4;
        EXPECT_EQ(frames % 884, 0u) << path;
        ProgramRun info = run_with_pipes({"--info", path}, {}, 60);
        EXPECT_EQ(info.exit_code, 0) << path;
        EXPECT_NE(info.output.find("\nlength:       " + frames_text(frames) + "\n"),
                  std::string::npos)
            << path << " renders " << frames << " frames:\n"
            << info.output;
    }
    for (const std::string& path : paths)
        std::remove(path.c_str());
    std::remove(wav.c_str());
}

TEST(ModulePlayer, VersionNamesTheProgramAndTheLibrary) {
    ProgramRun run = run_with_pipes({"--version"}, {}, 60);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(std::regex_match(
        run.output, std::regex(R"(korvex \d+\.\d+\.\d+ \(libkorvex \d+\.\d+\.\d+\)\n)")))
        << run.output;
}

// A FIFO with no writer would block an open for ever: it is refused before it is opened. A
// module on standard input ("-") is read whole first.
TEST(ModulePlayer, InputsThatAreNotRegularFiles) {
    std::string fifo = temporary_path("fifo.xm");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ProgramRun run = run_with_pipes({"--module", fifo}, {"SDL_AUDIODRIVER=dummy"}, 60);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.errors, "korvex: " + fifo + ": not a regular file\n");
    std::remove(fifo.c_str());

    std::string path = short_module("stdin.xm");
    std::string from_file = temporary_path("from_file.wav");
    std::string from_input = temporary_path("from_input.wav");
    ASSERT_EQ(run_with_pipes({path, "--render", from_file}, {}, 120).exit_code, 0);
    std::string command =
        korvex_binary() + " - --render " + from_input + " < " + path + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_TRUE(file_bytes(from_file) == file_bytes(from_input));
    for (const std::string& name : {path, from_file, from_input})
        std::remove(name.c_str());
}

// A title and a file name that hold terminal controls are shown escaped: nothing from a file
// retitles or clears the terminal, and every message stays one line.
TEST(ModulePlayer, ControlCharactersFromFilesAreShownEscaped) {
    XmModule module = replay_seed(true);
    module.title = "\x1b]0;PWNED\x07\x1b[2J";
    std::string path = temporary_path("title\nx.xm");
    write_file(path, xm_write(module));
    ProgramRun info = run_with_pipes({"--info", path}, {}, 60);
    EXPECT_EQ(info.exit_code, 0) << info.errors;
    EXPECT_EQ(info.output.find('\x1b'), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("\\x1B]0;PWNED\\x07\\x1B[2J"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("title\\x0Ax.xm"), std::string::npos) << info.output;
    std::remove(path.c_str());
    ProgramRun missing = run_with_pipes({path, "--render", temporary_path("none.wav")}, {}, 60);
    EXPECT_EQ(missing.exit_code, 2);
    EXPECT_EQ(std::count(missing.errors.begin(), missing.errors.end(), '\n'), 1) << missing.errors;
}

// Ctrl-Z stops the player with the terminal as the shell had it (echo, whole lines); `fg`
// continues it with keys one at a time again, and it plays on until q.
TEST(ModulePlayer, SuspendGivesTheTerminalBackAndContinueTakesItAgain) {
    std::string path = short_module("suspend.xm");
    SuspendedRun suspended = run_suspended_and_continued(
        {path}, {"SDL_AUDIODRIVER=dummy"},
        [](const std::string& output) { return output.find("ord ") != std::string::npos; }, "q",
        60);
    EXPECT_TRUE(suspended.stopped);
    EXPECT_TRUE(suspended.cooked_while_stopped);
    EXPECT_TRUE(suspended.raw_after_continue);
    EXPECT_EQ(suspended.run.exit_code, 0) << suspended.run.output;
    EXPECT_TRUE(suspended.run.terminal_restored);
    std::remove(path.c_str());
}

// Standard input that is not a module ends the read at once (random bytes forever here); one
// that runs the program out of memory is one line, exit code 2, and leaves no file behind.
TEST(ModulePlayer, StandardInputThatCannotLoadIsOneLine) {
    std::string out = temporary_path("never.wav");
    ProgramRun endless = run_with_pipes({"-", "--render", out}, {}, 60, [] {
        int random = open("/dev/urandom", O_RDONLY);
        dup2(random, STDIN_FILENO);
    });
    EXPECT_EQ(endless.exit_code, 2);
    EXPECT_EQ(endless.errors, "korvex: -: not an XM or MOD module\n");

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitized program needs more address space than the limit gives";
#endif
    // 400 MB that start as a module, under a 300 MB address space.
    std::string big = temporary_path("big.xm");
    {
        std::ofstream file(big, std::ios::binary);
        file << "Extended Module: ";
    }
    ASSERT_EQ(truncate(big.c_str(), 400'000'000), 0);
    ProgramRun starved = run_with_pipes({"-", "--render", out}, {}, 60, [&] {
        int module = open(big.c_str(), O_RDONLY);
        dup2(module, STDIN_FILENO);
        rlimit limit{300'000'000, 300'000'000};
        setrlimit(RLIMIT_AS, &limit);
    });
    EXPECT_EQ(starved.exit_code, 2);
    EXPECT_EQ(starved.errors, "korvex: -: out of memory\n");
    std::remove(big.c_str());
    std::string folder = out.substr(0, out.rfind('/'));
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().rfind("never.wav", 0), std::string::npos)
            << entry.path();
}

// A module beyond the 2 GB the loader takes says so, named or on standard input; a file on
// standard input is refused by its size, before a byte of it is read.
TEST(ModulePlayer, AModuleOverTheLimitSaysSoBeforeItIsRead) {
    // A whole module, then zeros (sparse: they take no room): every part of it could start a
    // module, so nothing but its size stops the reading.
    std::string huge = short_module("huge.xm");
    ASSERT_EQ(truncate(huge.c_str(), 3'000'000'000LL), 0);
    ProgramRun named = run_with_pipes({"--info", huge}, {}, 60);
    EXPECT_EQ(named.exit_code, 2);
    EXPECT_EQ(named.errors, "korvex: " + huge + ": module larger than 2 GB\n");

    int input = open(huge.c_str(), O_RDONLY);
    ASSERT_GE(input, 0);
    ProgramRun piped = run_with_pipes({"--info", "-"}, {}, 60, [&] { dup2(input, STDIN_FILENO); });
    EXPECT_EQ(piped.exit_code, 2);
    EXPECT_EQ(piped.errors, "korvex: -: module larger than 2 GB\n");
    // The child shared this open file: its position is where the child's reading stopped.
    EXPECT_EQ(lseek(input, 0, SEEK_CUR), 0);
    close(input);
    std::remove(huge.c_str());
}

} // namespace

namespace {

// A module cut inside its sample data plays what it has, with one warning line.
// A MOD's signature stands 1080 bytes into the file: from a file or from standard input, it
// plays, and --info names its format.
TEST(ModulePlayer, AModFilePlaysFromAFileAndFromStandardInput) {
    ModModule module;
    module.samples = {ModSample{std::vector<int8_t>(400, 60), 0, 64, 0, 200}};
    module.patterns.resize(1);
    mod_set_cell(module.patterns[0], 4, 0, 0, {428, 1, 0, 0});
    mod_set_cell(module.patterns[0], 4, 16, 0, {0, 0, 0xB, 0}); // 16 rows, then the end
    std::string path = temporary_path("tune.mod");
    write_file(path, mod_write(module));
    ProgramRun info = run_with_pipes({"--info", path}, {}, 60);
    EXPECT_EQ(info.exit_code, 0) << info.errors;
    EXPECT_NE(info.output.find("format:       MOD, 4 channels (M.K.)\n"), std::string::npos)
        << info.output;
    EXPECT_NE(info.output.find("frequencies:  Amiga\n"), std::string::npos) << info.output;

    std::string from_file = temporary_path("tune-file.wav");
    std::string from_input = temporary_path("tune-input.wav");
    ProgramRun file_run = run_with_pipes({path, "--render", from_file}, {}, 60);
    EXPECT_EQ(file_run.exit_code, 0) << file_run.errors;
    ProgramRun input_run = run_with_pipes({"-", "--render", from_input}, {}, 60, [path] {
        int mod = open(path.c_str(), O_RDONLY);
        dup2(mod, STDIN_FILENO);
    });
    EXPECT_EQ(input_run.exit_code, 0) << input_run.errors;
    std::string wav = file_bytes(from_file);
    // 17 rows of 6 ticks of 882 frames, to the block; the note is heard.
    EXPECT_EQ((wav.size() - 44) / 4, 102u * 882 / 884 * 884 + 884);
    EXPECT_NE(wav.find_first_not_of('\0', 44), std::string::npos);
    EXPECT_EQ(file_bytes(from_input), wav);
    for (const std::string& file : {path, from_file, from_input})
        std::remove(file.c_str());
}

TEST(ModulePlayer, AModuleCutShortPlaysWithOneWarning) {
    std::string whole = short_module("whole.xm");
    std::string bytes = file_bytes(whole);
    std::string path = temporary_path("cut.xm");
    std::ofstream(path, std::ios::binary) << bytes.substr(0, bytes.size() - 10);
    std::string wav = temporary_path("cut.wav");
    ProgramRun run = run_with_pipes({path, "--render", wav}, {}, 120);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    std::string warning = "korvex: " + path + ": warning: file ends inside sample ";
    EXPECT_EQ(run.errors.rfind(warning, 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find("; the rest is silent\n"), std::string::npos) << run.errors;
    EXPECT_GT(file_bytes(wav).size(), 44u);
    for (const std::string& name : {whole, path, wav})
        std::remove(name.c_str());
}

// A module cut before its notes has nothing left to play: one line says where the file ends,
// after how many bytes, and nothing is written; rendered or played, it is bad input.
TEST(ModulePlayer, AModuleCutBeforeItsNotesIsAnError) {
    XmModule module;
    module.channels = 2;
    module.patterns.resize(1);
    module.patterns[0].cells.resize(2);
    module.patterns[0].cells[0] = XmCell{49, 1, 0, 0, 0};
    XmInstrument instrument;
    instrument.samples.resize(1);
    instrument.samples[0].values.assign(2000, 50);
    module.instruments = {instrument};
    std::vector<uint8_t> bytes = xm_write(module);
    std::string path = temporary_path("cut-early.xm");
    // The header (60 + 276 bytes) and the pattern's own header (9), then the file ends.
    const size_t cut = 336 + 9 + 1;
    write_file(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
    std::string wav = temporary_path("cut-early.wav");
    std::remove(wav.c_str());
    const std::string line = "korvex: " + path + ": nothing left to play: the file ends after " +
                             std::to_string(cut) + " bytes, inside pattern 0, before any note\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{path, "--render", wav}, {path}}) {
        ProgramRun run = run_with_pipes(args, {"SDL_AUDIODRIVER=dummy"}, 60);
        EXPECT_EQ(run.exit_code, 2) << run.errors;
        EXPECT_EQ(run.errors, line);
        EXPECT_FALSE(std::filesystem::exists(wav));
    }
    // --info still describes what is there, with the loader's warning.
    ProgramRun info = run_with_pipes({"--info", path}, {}, 60);
    EXPECT_EQ(info.exit_code, 0) << info.errors;
    EXPECT_NE(info.output.find("warning:      file ends inside pattern 0"), std::string::npos)
        << info.output;
    std::remove(path.c_str());
}

// --info describes each module given, an XM and a MOD alike, a blank line between them; a long
// line name keeps its space, and a MOD has no tracker line.
TEST(ModulePlayer, InfoDescribesEveryModule) {
    XmModule xm;
    xm.channels = 2;
    xm.patterns.resize(1);
    for (int i = 1; i <= 10; ++i) {
        XmInstrument instrument;
        instrument.name = "Even " + std::to_string(i);
        xm.instruments.push_back(instrument);
    }
    std::string xm_path = temporary_path("ten.xm");
    write_file(xm_path, xm_write(xm));
    ModModule mod;
    mod.samples = {ModSample{std::vector<int8_t>(400, 60), 0, 64, 0, 200}};
    mod.patterns.resize(1);
    std::string mod_path = temporary_path("four.mod");
    write_file(mod_path, mod_write(mod));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--info", xm_path, mod_path}, {xm_path, mod_path, "--info"}}) {
        ProgramRun run = run_with_pipes(args, {}, 60);
        ASSERT_EQ(run.exit_code, 0) << run.errors;
        size_t second = run.output.find("\n\nfile:         " + mod_path + "\n");
        ASSERT_NE(second, std::string::npos) << run.output;
        EXPECT_EQ(run.output.rfind("file:         " + xm_path + "\n", 0), 0u) << run.output;
        std::string xm_text = run.output.substr(0, second + 1);
        std::string mod_text = run.output.substr(second);
        EXPECT_NE(xm_text.find("\ninstrument 9: Even 9\n"), std::string::npos) << xm_text;
        EXPECT_NE(xm_text.find("\ninstrument 10: Even 10\n"), std::string::npos) << xm_text;
        EXPECT_NE(xm_text.find("\ntracker:      korvex xm writer\n"), std::string::npos);
        EXPECT_NE(mod_text.find("\nformat:       MOD, 4 channels (M.K.)\n"), std::string::npos);
        EXPECT_EQ(mod_text.find("tracker:"), std::string::npos) << mod_text;
    }
    // A file that does not load is said on standard error; the others are still described.
    std::string missing = temporary_path("missing.xm");
    ProgramRun run = run_with_pipes({"--info", missing, mod_path}, {}, 60);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.errors.rfind("korvex: " + missing + ": ", 0), 0u) << run.errors;
    EXPECT_EQ(run.output.rfind("file:         " + mod_path + "\n", 0), 0u) << run.output;
    std::remove(xm_path.c_str());
    std::remove(mod_path.c_str());
}

// --mute and --solo are read before any module is known: channels a module lacks get a warning
// line, and the module still plays.
TEST(ModulePlayer, ChannelsAModuleLacksAreWarnedOf) {
    XmModule module;
    module.channels = 10;
    module.patterns.resize(1);
    module.patterns[0].rows = 4;
    std::string path = temporary_path("ten-channels.xm");
    write_file(path, xm_write(module));
    std::string wav = temporary_path("ten-channels.wav");
    const std::string warning = "korvex: " + path + ": warning: ";
    struct Case {
        std::vector<std::string> options;
        std::string errors;
    } cases[] = {
        {{"--mute", "11"}, warning + "--mute names channel 11; the module has 10 channels\n"},
        {{"--mute", "3,11-12", "--solo", "32"},
         warning + "--mute names channels 11, 12; the module has 10 channels\n" + warning +
             "--solo names channel 32; the module has 10 channels\n"},
        {{"--mute", "1-10"}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {path, "--render", wav};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ProgramRun run = run_with_pipes(args, {}, 60);
        EXPECT_EQ(run.exit_code, 0) << run.errors;
        EXPECT_EQ(run.errors.substr(0, run.errors.find("\n\n") + 1), c.errors) << run.errors;
    }
    std::remove(path.c_str());
    std::remove(wav.c_str());
}

// The keys that change the sound while a module plays, each shown on the status line.
TEST(ModulePlayer, KeysMuteSoloChangeTheVolumeLoopAndShowLists) {
    std::string path = short_module("keys.xm");
    auto moving = [](const std::string& s) { return last_status_seconds(s) > 0.2; };
    ProgramRun run =
        run_in_terminal({path, "--mute", "4"}, {"SDL_AUDIODRIVER=dummy"},
                        follow({{"mute 4", moving, "2"},
                                {"mute 2,4", nullptr, "#"},   // solo channel 3
                                {"mute 1-2,4", nullptr, "#"}, // the soloed channel again: all heard
                                {"spd ", nullptr, "--"},
                                {"vol -4 dB", nullptr, "l"},
                                {"loop", nullptr, "i"},
                                {"instrument", nullptr, "?"},
                                {"keys:", nullptr, "q"}}),
                        120);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    EXPECT_TRUE(run.terminal_restored);
    std::remove(path.c_str());
}

// The sound options on a render: the WAV's rate and length, and refused values.
TEST(ModulePlayer, RenderOptionsSetTheRateAndRefuseValuesOutOfRange) {
    std::string path = short_module("options.xm");
    std::string wav = temporary_path("options.wav");
    ProgramRun plain = run_with_pipes({path, "--render", wav}, {}, 300);
    ASSERT_EQ(plain.exit_code, 0) << plain.errors;
    size_t frames_44100 = (file_bytes(wav).size() - 44) / 4;
    ProgramRun run = run_with_pipes({path, "--render", wav, "--rate", "48000", "--interpolation",
                                     "cubic", "--gain=-6", "--stereo", "0", "--solo", "1-2"},
                                    {}, 300);
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    std::string bytes = file_bytes(wav);
    ASSERT_GT(bytes.size(), 44u);
    auto byte = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])); };
    uint32_t rate = byte(24) | byte(25) << 8 | byte(26) << 16 | byte(27) << 24;
    EXPECT_EQ(rate, 48000u);
    size_t frames = (bytes.size() - 44) / 4;
    EXPECT_EQ(frames % 960, 0u); // whole blocks of 20 ms at 48000 Hz
    EXPECT_NEAR(static_cast<double>(frames) / 48000, static_cast<double>(frames_44100) / 44100,
                0.021);
    // Separation 0: each frame's two sides the same.
    for (size_t f = 44; f + 4 <= bytes.size(); f += 4)
        ASSERT_TRUE(bytes[f] == bytes[f + 2] && bytes[f + 1] == bytes[f + 3]) << "frame " << f;

    const std::vector<std::vector<std::string>> refused = {
        {"--rate", "7"},  {"--mute", "40"},   {"--interpolation", "sinc"},
        {"--gain", "99"}, {"--stereo", "-1"}, {"--solo", "0"},
    };
    for (const std::vector<std::string>& options : refused) {
        std::vector<std::string> args = {path, "--render", wav};
        args.insert(args.end(), options.begin(), options.end());
        ProgramRun bad = run_with_pipes(args, {}, 60);
        EXPECT_EQ(bad.exit_code, 2) << options[0];
        EXPECT_EQ(std::count(bad.errors.begin(), bad.errors.end(), '\n'), 1) << bad.errors;
        EXPECT_EQ(bad.errors.rfind("korvex: option " + options[0], 0), 0u) << bad.errors;
    }
    std::remove(path.c_str());
    std::remove(wav.c_str());
}

} // namespace
