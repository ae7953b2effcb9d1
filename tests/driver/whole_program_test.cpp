// The real korvex binary, run as a person would: under a terminal with a silent sound device,
// with no device at all, and rendering offline.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/driver/program_runner.h"
#include "tests/support/sanitized.h"
#include "tests/support/temp_files.h"
#include "tests/support/unnamed_files.h"

namespace {

// Whether the process `pid` has a file open in `folder`: a file being written there, named or
// not ("folder/#123 (deleted)" for one with no name).
bool writes_into(int pid, const std::filesystem::path& folder) {
    std::error_code failed;
    std::string prefix = folder.string() + "/";
    for (const auto& entry : std::filesystem::directory_iterator(
             "/proc/" + std::to_string(pid) + "/fd", failed)) {
        auto target = std::filesystem::read_symlink(entry.path(), failed);
        if (!failed && target.string().rfind(prefix, 0) == 0) return true;
    }
    return false;
}

// The two ways an output file is written: with no name until it is complete (where the system
// allows it), and under a temporary name (where it does not, here made so in the child).
enum class Temporary { unnamed, named };

// In the child: the temporary as asked, and no core file from the signals that would make one.
void prepare_child(Temporary temporary) {
    struct rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (temporary == Temporary::named && !refuse_unnamed_files()) _exit(126);
}

const std::string RULE =
    "=========================================================================\n\n";

std::string banner() {
    return RULE + "            KORVEX'08 32-EXE MUSIC\n" + "             \n" +
           "              ruk/plenk - morvath\n" + "             \n\n" + RULE;
}

// The banner and the render progress: what every run of the canonical program starts with.
std::string expected_start() {
    std::string text = banner();
    for (int action = 0; action < 25; action++)
        text += "Render action no." + std::to_string(action) + "\r" + std::string(21, ' ');
    return text + "++++++";
}

// What a terminal shows after `output`: each line as it was last drawn, without trailing
// spaces, the line the cursor ends on included. A carriage return goes back to the line's
// start, a newline to the start of the next line (as a shell's terminal translates it);
// other characters overwrite what stands at the cursor.
std::string screen_text(const std::string& output) {
    std::vector<std::string> lines(1);
    size_t row = 0, column = 0;
    for (char c : output) {
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            if (++row == lines.size()) lines.emplace_back();
            column = 0;
        } else {
            std::string& line = lines[row];
            if (line.size() <= column) line.resize(column + 1, ' ');
            line[column++] = c;
        }
    }
    std::string screen;
    for (std::string& line : lines)
        screen += line.erase(line.find_last_not_of(' ') + 1) + "\n";
    return screen;
}

// Answers with Escape once `lines` status lines have appeared and, when `until_time_moves`, one
// of them shows the song time past 0.00 (on a busy machine the device may take a while to play
// its first block).
std::function<std::string(const std::string&)> escape_after(int lines,
                                                            bool until_time_moves = false) {
    auto seen = std::make_shared<int>(0);
    auto scanned = std::make_shared<size_t>(0);
    auto sent = std::make_shared<bool>(false);
    auto time_moved = std::make_shared<bool>(!until_time_moves);
    return [=](const std::string& output) -> std::string {
        for (size_t at = output.find("ord ", *scanned); at != std::string::npos;
             at = output.find("ord ", at + 4)) {
            ++*seen;
            size_t seconds = output.find("seconds ", at);
            size_t line_end = output.find('\r', at);
            if (seconds != std::string::npos && line_end != std::string::npos && seconds < line_end)
                *time_moved = *time_moved || std::stod(output.substr(seconds + 8)) > 0.0;
        }
        *scanned = output.size() >= 3 ? output.size() - 3 : 0;
        if (*sent || *seen < lines || !*time_moved) return "";
        *sent = true;
        return "\x1b";
    };
}

struct StatusLine {
    int order, row;
    double seconds;
    bool tick;
    std::string text;
};

// Splits the text after the "+" marks into status lines; checks each line's exact form.
std::vector<StatusLine> status_lines(const std::string& text) {
    static const std::regex line_form(
        R"(ord ([ \d]\d|\d{3}) row ([ \d]\d|\d{3}) seconds ([ \d]\d\.\d\d|\d{3,}\.\d\d) (TICK| {19})      )");
    std::vector<StatusLine> lines;
    size_t start = 0;
    for (size_t end = text.find('\r'); end != std::string::npos; end = text.find('\r', start)) {
        std::string line = text.substr(start, end - start);
        std::smatch match;
        EXPECT_TRUE(std::regex_match(line, match, line_form)) << "status line: '" << line << "'";
        if (match.size() == 5)
            lines.push_back({std::stoi(match[1]), std::stoi(match[2]), std::stod(match[3]),
                             match[4] == "TICK", line});
        start = end + 1;
    }
    EXPECT_EQ(text.substr(start), "\n") << "the run ends with one newline after the last line";
    return lines;
}

} // namespace

// The screen after a run: the banner, then on the render progress's line the last status line
// alone, with nothing left of the progress, the "+" marks or any earlier line.
void expect_screen_ends_with(const std::string& output, const std::string& before_status,
                             const std::string& last_status) {
    EXPECT_EQ(screen_text(output), screen_text(before_status + last_status + "\n"));
}

TEST(WholeProgram, PlaysUnderATerminalUntilEscape) {
    ProgramRun run = run_in_terminal({}, {"SDL_AUDIODRIVER=dummy"}, escape_after(200, true), 300);
    ASSERT_EQ(run.exit_code, 0) << run.output.substr(0, 2000);
    EXPECT_TRUE(run.terminal_restored);
    std::string start = expected_start();
    ASSERT_EQ(run.output.substr(0, start.size()), start);
    // The first status line starts at the line's start, over the progress and the marks.
    ASSERT_EQ(run.output.substr(start.size(), 5), "\rord ");

    std::vector<StatusLine> lines = status_lines(run.output.substr(start.size() + 1));
    ASSERT_GE(lines.size(), 200u);
    bool time_moved = false;
    for (size_t i = 0; i < lines.size(); i++) {
        EXPECT_EQ(lines[i].tick, lines[i].row % 8 == 0);
        if (i > 0) {
            EXPECT_GE(lines[i].seconds, lines[i - 1].seconds);
            EXPECT_NE(lines[i].text, lines[i - 1].text) << "a line is drawn only when it changes";
        }
        time_moved = time_moved || lines[i].seconds > 0.0;
    }
    EXPECT_TRUE(time_moved) << "the song time advances while the device plays";
    expect_screen_ends_with(run.output, banner(), lines.back().text);
}

TEST(WholeProgram, CtrlCEndsTheRunWithTheTerminalRestored) {
    auto escape = escape_after(20);
    // Ctrl-C instead of Escape: the terminal's interrupt key.
    ProgramRun run = run_in_terminal(
        {}, {"SDL_AUDIODRIVER=dummy"},
        [&](const std::string& output) { return escape(output).empty() ? "" : "\x03"; }, 300);
    EXPECT_EQ(run.exit_code, -1) << "the interrupt ends the program";
    EXPECT_NE(run.output.find("ord "), std::string::npos);
    EXPECT_TRUE(run.terminal_restored);
}

// Keys as a terminal sends them: a cursor key (an escape sequence) does not end the run; an
// Escape with another key right behind it in the same write does.
TEST(WholeProgram, OnlyTheEscapeKeyEndsTheRun) {
    int lines_seen = 0;
    std::string typed;
    ProgramRun run = run_in_terminal(
        {}, {"SDL_AUDIODRIVER=dummy"},
        [&](const std::string& output) -> std::string {
            lines_seen = 0;
            for (size_t at = output.find("ord "); at != std::string::npos;
                 at = output.find("ord ", at + 4))
                lines_seen++;
            if (typed.empty() && lines_seen >= 20) return typed = "\x1b[A"; // cursor up
            if (typed.size() == 3 && lines_seen >= 60) return typed = "\x1bq";
            return "";
        },
        60);
    EXPECT_EQ(typed, "\x1bq") << "the cursor key ended the run";
    EXPECT_EQ(run.exit_code, 0) << "Escape followed by a key did not end the run";
    EXPECT_TRUE(run.terminal_restored);
}

// `korvex | head` from a terminal: the closed pipe ends the program, and the terminal gets its
// settings back.
TEST(WholeProgram, AClosedOutputPipeRestoresTheTerminal) {
    ProgramRun run = run_in_terminal_into_pipe({}, {"SDL_AUDIODRIVER=dummy"}, 4000, 60);
    EXPECT_GE(run.output.size(), 4000u);
    EXPECT_EQ(run.exit_code, -1) << "the program ends by SIGPIPE";
    EXPECT_TRUE(run.terminal_restored);
}

// Escape a second after the first status line: time in which the line does not change.
std::function<std::string(const std::string&)> escape_a_second_after_the_status() {
    auto seen = std::make_shared<std::chrono::steady_clock::time_point>();
    auto sent = std::make_shared<bool>(false);
    return [=](const std::string& output) -> std::string {
        if (*sent || output.find("ord ") == std::string::npos) return "";
        auto now = std::chrono::steady_clock::now();
        if (*seen == std::chrono::steady_clock::time_point{}) *seen = now;
        if (now - *seen < std::chrono::seconds(1)) return "";
        *sent = true;
        return "\x1b";
    };
}

TEST(WholeProgram, WithoutASoundDeviceShowsTheStartUntilEscape) {
    ProgramRun run = run_in_terminal({}, {"SDL_AUDIODRIVER=no-such-driver"},
                                     escape_a_second_after_the_status(), 300);
    ASSERT_EQ(run.exit_code, 0);
    EXPECT_TRUE(run.terminal_restored);
    std::string start = expected_start();
    ASSERT_EQ(run.output.substr(0, start.size()), start);
    // SDL's reason goes to standard error, which shares the terminal; it is one line.
    std::string rest = run.output.substr(start.size());
    size_t first_status = rest.find("ord ");
    ASSERT_NE(first_status, std::string::npos);
    std::string reason = rest.substr(0, first_status);
    EXPECT_NE(reason.find("korvex: no sound: "), std::string::npos) << reason;
    EXPECT_EQ(reason.substr(reason.size() - 2), "\n\r") << "one line, then the status line";
    std::vector<StatusLine> lines = status_lines(rest.substr(first_status));
    // The line never changes, so it is drawn once, not over and over until Escape.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "ord  0 row  0 seconds  0.00 TICK      ");
    expect_screen_ends_with(run.output, run.output.substr(0, start.size()) + reason, lines[0].text);
}

TEST(WholeProgram, LivePlayOnTheDiskDeviceIsTheOfflineRender) {
    std::string live_path = temporary_path("live.raw");
    std::string render_path = temporary_path("render.wav");
    ProgramRun render = run_with_pipes({"--render", render_path, "--seconds", "30"}, {}, 300);
    ASSERT_EQ(render.exit_code, 0) << render.errors;
    std::string wav = file_bytes(render_path);
    ASSERT_GT(wav.size(), 44u);
    std::string offline = wav.substr(44);

    // The disk device writes what it plays, in real time; Escape after about three seconds.
    auto respond = escape_after(1);
    auto started = std::make_shared<bool>(false);
    ProgramRun live = run_in_terminal(
        {}, {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + live_path},
        [&](const std::string& output) -> std::string {
            if (output.find("seconds  3.") == std::string::npos) return "";
            return respond(output);
        },
        300);
    ASSERT_EQ(live.exit_code, 0);
    std::string played = file_bytes(live_path);
    ASSERT_GE(played.size(), 44100u * 4 * 2) << "at least two seconds were played";
    // The disk device writes silence in real time while it waits, paused, for the pre-fill of
    // the ring; the performance starts with the first sound, in both.
    played.erase(0, played.find_first_not_of('\0'));
    offline.erase(0, offline.find_first_not_of('\0'));
    ASSERT_GE(played.size(), 44100u * 4) << "at least a second of sound was played";
    ASSERT_LE(played.size(), offline.size());
    EXPECT_TRUE(played == offline.substr(0, played.size()))
        << "the device played other bytes than the offline render";
    std::remove(live_path.c_str());
    std::remove(render_path.c_str());
}

TEST(WholeProgram, RendersTheWholePerformanceOffline) {
    std::string path = temporary_path("song.wav");
    ProgramRun run = run_with_pipes({"--render", path}, {}, 600);
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(run.output, "") << "standard output stays empty when rendering";
    std::string wav = file_bytes(path);
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    // The song stays at 120 BPM: the song time reaches 120000 ms in the 6280th block.
    EXPECT_EQ(wav.size() - 44, 6280u * 884 * 4);
    std::remove(path.c_str());
}

TEST(WholeProgram, MalformedModulesGiveOneLineAndExitCode2) {
    std::string path = temporary_path("bad.xm");
    struct Case {
        std::string bytes;
        std::string reason;
    } cases[] = {
        {"", "not an XM or MOD module"},
        {"Extended Module: but nothing more", "ends"},
        {"Not a module at all, just some text that is long enough to fill a header", "not an XM"},
    };
    for (const Case& c : cases) {
        std::ofstream(path, std::ios::binary) << c.bytes;
        ProgramRun run = run_with_pipes({"--module", path}, {"SDL_AUDIODRIVER=dummy"}, 60);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_EQ(run.errors.rfind("korvex: " + path + ": ", 0), 0u) << run.errors;
        EXPECT_NE(run.errors.find(c.reason), std::string::npos) << run.errors;
    }
    ProgramRun missing = run_with_pipes({"--module", path + ".missing"}, {}, 60);
    EXPECT_EQ(missing.exit_code, 2);
    EXPECT_NE(missing.errors.find("korvex: " + path + ".missing: "), std::string::npos);
    std::remove(path.c_str());
}

// Refused before any work: the error line is all the program writes.
TEST(WholeProgram, UnwritableOutputsAreRefused) {
    for (const std::string& output : {std::string("/no/such/folder/out.wav"), testing::TempDir()}) {
        ProgramRun render = run_with_pipes({"--render", output}, {}, 300);
        EXPECT_EQ(render.exit_code, 2);
        EXPECT_EQ(render.errors.rfind("korvex: cannot ", 0), 0u) << render.errors;
        EXPECT_EQ(std::count(render.errors.begin(), render.errors.end(), '\n'), 1) << render.errors;
    }
}

// A render ended by a signal leaves no unfinished file behind, whichever signal that ends the
// program it is, whether the file has no name yet or a temporary one. (A named temporary shows
// in the folder: waiting for one also proves that the child wrote the file that way.)
TEST(WholeProgram, AnInterruptedRenderLeavesNothing) {
    for (Temporary temporary : {Temporary::unnamed, Temporary::named}) {
        for (int signal_number :
             {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXFSZ, SIGTRAP}) {
            TempFolder folder("korvex-interrupted");
            auto output_started = [&](int pid) {
                return temporary == Temporary::unnamed ? writes_into(pid, folder.path)
                                                       : !std::filesystem::is_empty(folder.path);
            };
            SignalledRun run = run_and_signal(
                {"--render", (folder.path / "out.wav").string(), "--seconds", "3000"},
                output_started, signal_number, 60, [&] { prepare_child(temporary); });
            std::string what = std::string(temporary == Temporary::unnamed ? "unnamed" : "named") +
                               ", signal " + std::to_string(signal_number);
            EXPECT_EQ(run.signal, signal_number) << what;
            EXPECT_EQ(folder.entries(), 0u) << what;
        }
    }
}

// A signal the caller set to be ignored stays ignored: `nohup korvex --render` and a render in
// the background of a script (where Ctrl-C is ignored) go on to the end and finish the file.
TEST(WholeProgram, AnIgnoredSignalLeavesTheRenderToFinish) {
    for (Temporary temporary : {Temporary::unnamed, Temporary::named}) {
        for (int signal_number : {SIGHUP, SIGINT}) {
            TempFolder folder("korvex-ignoring");
            std::filesystem::path out = folder.path / "out.wav";
            // Long enough that the signal comes while the render writes (a sanitized program
            // renders many times slower).
            SignalledRun run = run_and_signal(
                {"--render", out.string(), "--seconds", SANITIZED ? "40" : "300"},
                [&](int pid) { return writes_into(pid, folder.path); }, signal_number, 120, [&] {
                    prepare_child(temporary);
                    std::signal(signal_number, SIG_IGN);
                });
            std::string what = std::string(temporary == Temporary::unnamed ? "unnamed" : "named") +
                               ", signal " + std::to_string(signal_number);
            EXPECT_EQ(run.signal, 0) << what;
            EXPECT_EQ(run.exit_code, 0) << what;
            // Complete: the header counts every byte of the file.
            std::string wav = file_bytes(out);
            ASSERT_GT(wav.size(), 44u) << what;
            uint32_t riff = static_cast<uint8_t>(wav[4]) | static_cast<uint8_t>(wav[5]) << 8 |
                            static_cast<uint8_t>(wav[6]) << 16 |
                            static_cast<uint32_t>(static_cast<uint8_t>(wav[7])) << 24;
            EXPECT_EQ(riff, wav.size() - 8) << what;
            EXPECT_EQ(folder.entries(), 1u) << what;
        }
    }
}
