// The korvex binary's render phase as a user meets it: the exact text of a plain start, the
// slots written by --dump-slots, and the one-line errors of bad arguments.
#include "synth/embedded_render_program.h"
#include "tests/driver/program_runner.h"
#include "tests/support/temp_files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace fs = std::filesystem;

namespace {

// The bytes a plain start writes to standard output. The banner is followed by 25 progress texts,
// each ending in a carriage return and 21 spaces.
std::string expected_render_text() {
    const std::string rule = std::string(73, '=') + "\n\n";
    std::string text = rule + std::string(12, ' ') + "KORVEX'08 32-EXE MUSIC\n" +
                       std::string(13, ' ') + "\n" + std::string(14, ' ') +
                       "ruk/plenk - morvath\n" + std::string(13, ' ') + "\n\n" + rule;
    for (int action = 0; action < 25; action++) {
        text += "Render action no." + std::to_string(action) + "\r" + std::string(21, ' ');
    }
    return text;
}

// Starts korvex without arguments on pipes and reads its standard output until `count` bytes
// have come (or it ends); the program, which goes on to play, is then stopped.
std::string first_output_bytes(size_t count, double timeout_seconds) {
    // A fork of its own instead of run_with_pipes, whose loop would wait for the program to end;
    // standard error is left on the test's own.
    int out[2];
    if (pipe(out) != 0) return {};
    pid_t child = fork();
    if (child == 0) {
        int null_input = open("/dev/null", O_RDONLY);
        dup2(null_input, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        // SDL's dummy audio driver lets the playback after the render run without a sound device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string binary = korvex_binary();
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string text;
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout_seconds);
    char chunk[4096];
    while (text.size() < count && std::chrono::steady_clock::now() < deadline) {
        struct pollfd input = {out[0], POLLIN, 0};
        if (poll(&input, 1, 50) <= 0) continue;
        // Reads no more than is still missing, so `text` never exceeds `count` and the exact
        // comparison sees only the expected span.
        ssize_t got = read(out[0], chunk, std::min(sizeof chunk, count - text.size()));
        if (got <= 0) break;
        text.append(chunk, static_cast<size_t>(got));
    }
    close(out[0]);
    // The program is killed whether or not it is still running, and reaped so no zombie remains.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return text;
}

TEST(KorvexRenderPhase, PlainStartPrintsTheBannerAndTheProgressExactly) {
    const std::string expected = expected_render_text();
    EXPECT_EQ(first_output_bytes(expected.size(), 120.0), expected);
}

std::vector<char> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file gives an empty vector, so the size check below fails with the slot's name.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(KorvexRenderPhase, DumpSlotsWritesEveryFilledSlotsExactDoubles) {
    TempFolder folder("korvex-slots");
    ProgramRun run = run_with_pipes({"--dump-slots", folder.path.string()}, {}, 120.0);
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(run.output, ""); // standard output stays clean; the progress goes to stderr

    RenderSlots slots;
    // The same embedded program, rendered in-process, gives the samples the files must match.
    render_program_run(embedded_render_program(), slots, nullptr);
    for (int s = 0; s < SLOT_COUNT; s++) {
        char name[16];
        // Slot 5 becomes "slot05.wav".
        std::snprintf(name, sizeof name, "slot%02d.wav", s);
        fs::path path = folder.path / name;
        // A slot left empty must have no file at all.
        if (slots.length[s] == 0) {
            EXPECT_FALSE(fs::exists(path)) << name;
            continue;
        }
        std::vector<char> file = read_file(path);
        // Eight bytes per double sample: 44100 samples give 352800 data bytes and a file of 352858
        // bytes.
        size_t data_bytes = static_cast<size_t>(slots.length[s]) * 8;
        ASSERT_EQ(file.size(), 58 + data_bytes) << name;
        EXPECT_EQ(file[20], 3) << name; // IEEE float
        // The samples start right after the 58-byte header and must match the rendered doubles
        // byte for byte.
        EXPECT_EQ(std::memcmp(file.data() + 58, slots.samples[s].get(), data_bytes), 0) << name;
    }
}

TEST(KorvexRenderPhase, BadArgumentsGiveOneLineAndExitCodeTwo) {
    TempFolder folder("korvex-slots");
    fs::path plain_file = folder.path / "file";
    std::ofstream(plain_file) << "x";
    const std::vector<std::vector<std::string>> cases = {
        {"--frobnicate"},
        {"--dump-slots"},
        {"--dump-slots", (plain_file / "beneath").string()}, // no folder can be made there
        {"--dump-slots", plain_file.string()},
    };
    for (const auto& args : cases) {
        ProgramRun run = run_with_pipes(args, {}, 60.0);
        EXPECT_EQ(run.exit_code, 2) << args[0];
        EXPECT_EQ(run.output, "") << args[0];
        ASSERT_FALSE(run.errors.empty()) << args[0];
        // Exactly one newline, and it ends the text.
        EXPECT_EQ(run.errors.find('\n'), run.errors.size() - 1) << run.errors;
    }
}

} // namespace
