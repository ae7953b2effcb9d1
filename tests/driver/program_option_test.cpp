// --print-program and --program through the real binary: the printed built-in program, read
// back from standard input, renders the very same WAV file; a program's mistakes come out one
// line each with exit code 2 and nothing written; --dump-slots renders the given program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "tests/driver/program_runner.h"
#include "tests/support/sanitized.h"
#include "tests/support/temp_files.h"

namespace {

void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ProgramOption, ThePrintedProgramReadFromStandardInputRendersTheSameBytes) {
    TempFolder folder("korvex-program");
    ProgramRun printed = run_with_pipes({"--print-program"}, {}, 60);
    ASSERT_EQ(printed.exit_code, 0) << printed.errors;
    EXPECT_NE(printed.output.find("instrument 1 slot"), std::string::npos);
    std::filesystem::path text = folder.path / "own.kvp";
    write_text(text, printed.output);

    std::string own = (folder.path / "own.wav").string();
    std::string again = (folder.path / "again.wav").string();
    ASSERT_EQ(run_with_pipes({"--render", own, "--seconds", "3"}, {}, 300).exit_code, 0);
    ProgramRun piped =
        run_with_pipes({"--program", "-", "--render", again, "--seconds", "3"}, {}, 300, [&] {
            int in = open(text.c_str(), O_RDONLY);
            dup2(in, 0);
            close(in);
        });
    ASSERT_EQ(piped.exit_code, 0) << piped.errors;
    std::string a = file_bytes(own);
    EXPECT_GT(a.size(), 44u * 1000);
    EXPECT_TRUE(a == file_bytes(again));
}

TEST(ProgramOption, MistakesAreLinesOfTheirOwnAndNothingIsWritten) {
    TempFolder folder("korvex-program");
    std::filesystem::path bad = folder.path / "bad.kvp";
    write_text(bad, "slot 3 \"beep\"\naction copy -> \"beep\"\n  sorce = 2\nbogus\n");
    std::string out = (folder.path / "out.wav").string();
    ProgramRun run = run_with_pipes({"--program", bad.string(), "--render", out}, {}, 60);
    EXPECT_EQ(run.exit_code, 2);
    const std::string name = bad.string();
    EXPECT_EQ(run.errors, name + ":2:8: copy needs 'source'\n" + name +
                              ":3:3: copy has no parameter 'sorce'\n" + name +
                              ":4:1: a line is 'slot', 'instrument', 'action', 'NAME = VALUE' or a "
                              "note row, not 'bogus'\n");
    EXPECT_FALSE(std::filesystem::exists(out));

    ProgramRun missing = run_with_pipes({"--program", (folder.path / "none.kvp").string()}, {}, 60);
    EXPECT_EQ(missing.exit_code, 2);
    EXPECT_NE(missing.errors.find("none.kvp: No such file or directory"), std::string::npos);

    // The words and the file's name are shown escaped once, whole: a NUL ends nothing, a
    // backslash is told from an escaped byte.
    std::filesystem::path odd = folder.path / "a\\b\x1b.kvp";
    write_text(odd, std::string("action co") + '\0' + "py -> 3\n\\x1B \x1b\n");
    ProgramRun shown = run_with_pipes({"--program", odd.string(), "--print-program"}, {}, 60);
    EXPECT_EQ(shown.exit_code, 2);
    const std::string odd_name = folder.path.string() + "/a\\\\b\\x1B.kvp";
    EXPECT_EQ(shown.errors, odd_name +
                                ":1:8: no op is called 'co\\x00py' (an op is named, or "
                                "written as its byte, 0x00..0xff)\n" +
                                odd_name +
                                ":2:1: a line is 'slot', 'instrument', 'action', "
                                "'NAME = VALUE' or a note row, not '\\\\x1B'\n");
    ProgramRun gone = run_with_pipes({"--program", (folder.path / "\x1b[2J.kvp").string()}, {}, 60);
    EXPECT_EQ(gone.errors,
              "korvex: " + folder.path.string() + "/\\x1B[2J.kvp: No such file or directory\n");
}

// A program written with any line ends is the same program; an empty one prints as the empty
// program it is.
TEST(ProgramOption, LineEndsOfEveryKindAndAnEmptyProgram) {
    TempFolder folder("korvex-program");
    ProgramRun printed = run_with_pipes({"--print-program"}, {}, 60);
    ASSERT_EQ(printed.exit_code, 0) << printed.errors;
    for (const char* end : {"\r", "\r\n"}) {
        std::string text;
        for (char c : printed.output)
            text += c == '\n' ? std::string(end) : std::string(1, c);
        std::filesystem::path path = folder.path / "ends.kvp";
        write_text(path, text);
        ProgramRun again = run_with_pipes({"--program", path.string(), "--print-program"}, {}, 60);
        EXPECT_EQ(again.exit_code, 0) << again.errors;
        EXPECT_TRUE(again.output == printed.output) << (end[1] ? "CR LF" : "CR");
    }
    std::filesystem::path empty = folder.path / "empty.kvp";
    write_text(empty, "# nothing here yet\n");
    ProgramRun nothing = run_with_pipes({"--program", empty.string(), "--print-program"}, {}, 60);
    EXPECT_EQ(nothing.exit_code, 0) << nothing.errors;
    EXPECT_EQ(nothing.output, "# An empty program: no slot names, instruments or actions.\n");
}

// A program past its budget is refused at once, as its mistakes are: one line at the action
// that goes past it, naming the limit; exit code 2, nothing written, nothing rendered.
TEST(ProgramOption, AProgramPastItsBudgetIsRefusedBeforeItRenders) {
    TempFolder folder("korvex-program");
    std::filesystem::path huge = folder.path / "huge.kvp";
    std::string text;
    for (int slot = 1; slot < 20; slot++)
        text += "action shaped-sine -> " + std::to_string(slot) +
                "\n  length = 1e9\n  warp = 0.5\n  note = C-4\n";
    write_text(huge, text);
    std::string out = (folder.path / "out.wav").string();
    ProgramRun run = run_with_pipes({"--program", huge.string(), "--render", out}, {}, 60);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.errors, huge.string() +
                              ":1:8: the output would be 4.41e+13 samples; an action renders at "
                              "most 16777216 samples (380.4 s)\n");
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Runs korvex with its address space limited to `megabytes`.
ProgramRun run_in_address_space(const std::vector<std::string>& args, int megabytes) {
    return run_with_pipes(args, {"SDL_AUDIODRIVER=dummy"}, 300, [megabytes] {
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(megabytes) << 20;
        setrlimit(RLIMIT_AS, &limit);
    });
}

// Short of memory, a command either does all it is asked or ends with one line and exit code
// 2, writing nothing: never a render with sounds left out. Korvex's own song without
// --program keeps the canonical program's words. The limits run from too little to load
// anything to enough for the whole render.
TEST(ProgramOption, OutOfMemoryEndsTheCommandAndNeverChangesTheRender) {
    if (SANITIZED) GTEST_SKIP() << "the sanitizers reserve more address space than any limit here";
    TempFolder folder("korvex-program");
    ProgramRun printed = run_with_pipes({"--print-program"}, {}, 60);
    ASSERT_EQ(printed.exit_code, 0) << printed.errors;
    std::filesystem::path own = folder.path / "own.kvp";
    write_text(own, printed.output);
    std::string whole = (folder.path / "whole.wav").string();
    ASSERT_EQ(run_with_pipes({"--program", own.string(), "--render", whole}, {}, 300).exit_code, 0);
    const std::string expected = file_bytes(whole);
    ASSERT_GT(expected.size(), 44u * 1000);

    const std::string message = "korvex: out of memory (";
    int refused = 0, rendered = 0, live_refused = 0;
    for (int megabytes : {12, 20, 28, 36, 44, 56, 1024}) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        std::string out = (folder.path / "out.wav").string();
        ProgramRun run =
            run_in_address_space({"--program", own.string(), "--render", out}, megabytes);
        if (run.exit_code == 0) {
            rendered++;
            EXPECT_TRUE(file_bytes(out) == expected);
        } else {
            refused++;
            EXPECT_EQ(run.exit_code, 2);
            size_t line = run.errors.rfind(message);
            ASSERT_NE(line, std::string::npos) << run.errors;
            EXPECT_EQ(run.errors.find('\n', line), run.errors.size() - 1) << run.errors;
            EXPECT_FALSE(std::filesystem::exists(out));
        }
        std::filesystem::remove(out);
        // Live play says the same on standard error and nothing of it on standard output.
        ProgramRun live =
            run_in_address_space({"--program", own.string(), "--seconds", "0.1"}, megabytes);
        if (live.errors.find(message) != std::string::npos) {
            live_refused++;
            EXPECT_EQ(live.exit_code, 2);
            EXPECT_EQ(live.output.find("Error loading song"), std::string::npos);
        }
        // Dumping the slots writes all of them or none.
        std::filesystem::path slots = folder.path / ("slots" + std::to_string(megabytes));
        ProgramRun dump = run_in_address_space(
            {"--program", own.string(), "--dump-slots", slots.string()}, megabytes);
        if (dump.exit_code != 0) {
            EXPECT_EQ(dump.exit_code, 2);
            EXPECT_NE(dump.errors.find(message), std::string::npos) << dump.errors;
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(rendered, 0);
    EXPECT_GT(live_refused, 0);
    // The canonical render keeps its own line for a song that does not load.
    ProgramRun canonical = run_in_address_space({"--render", (folder.path / "c.wav").string()}, 12);
    EXPECT_EQ(canonical.exit_code, 1);
    EXPECT_NE(canonical.errors.find("Error loading song\n"), std::string::npos);
    EXPECT_EQ(canonical.errors.find("korvex:"), std::string::npos);
}

TEST(ProgramOption, DumpSlotsRendersTheGivenProgram) {
    TempFolder folder("korvex-program");
    std::filesystem::path program = folder.path / "one.kvp";
    write_text(program, "action shaped-sine -> 7\n  length = 0.5\n  warp = 0.5\n  note = C-4\n");
    std::filesystem::path slots = folder.path / "slots";
    ProgramRun run =
        run_with_pipes({"--program", program.string(), "--dump-slots", slots.string()}, {}, 60);
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(slots),
                            std::filesystem::directory_iterator()),
              3);
    // 0.5 s (the float 0.5 is exact: 22050 samples) of 64-bit samples after the 58 bytes of a
    // float WAV's header (RIFF, an 18-byte "fmt ", "fact", "data"); of 16-bit samples after a
    // PCM header's 44; and as an instrument file: its 298-byte header, one 40-byte sample
    // header, the 16-bit data.
    EXPECT_EQ(std::filesystem::file_size(slots / "slot07.wav"), 58u + 22050 * 8);
    EXPECT_EQ(std::filesystem::file_size(slots / "slot07-16bit.wav"), 44u + 22050 * 2);
    EXPECT_EQ(std::filesystem::file_size(slots / "slot07.xi"), 298u + 40 + 22050 * 2);
    // A file of another kind in the way: nothing is written.
    std::filesystem::path other = folder.path / "other";
    std::filesystem::create_directories(other);
    write_text(other / "slot07.xi", "not an instrument");
    ProgramRun refused =
        run_with_pipes({"--program", program.string(), "--dump-slots", other.string()}, {}, 60);
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_EQ(refused.errors, "korvex: " + (other / "slot07.xi").string() +
                                  " exists and is not an instrument file: not replaced (--force "
                                  "replaces it)\n");
    EXPECT_FALSE(std::filesystem::exists(other / "slot07.wav"));
}

// A slot heard alone as a note, rendered: half a second of sound at C-4 is a song of about as
// long; mistakes in the options are one line each.
TEST(ProgramOption, SlotRendersOneNote) {
    TempFolder folder("korvex-program");
    std::filesystem::path program = folder.path / "one.kvp";
    write_text(program, "action shaped-sine -> 7\n  length = 0.5\n  warp = 0.5\n  note = C-4\n");
    std::filesystem::path wav = folder.path / "seven.wav";
    ProgramRun run = run_with_pipes(
        {"--program", program.string(), "--slot", "7", "--render", wav.string()}, {}, 60);
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    auto frames = (std::filesystem::file_size(wav) - 44) / 4;
    EXPECT_GE(frames, 22050u);
    EXPECT_LE(frames, 22050u + 44100u / 4);
    struct Case {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--slot", "0"}, "korvex: option --slot needs a slot number from 1 to 19\n"},
        {{"--slot", "x"}, "korvex: option --slot needs a slot number from 1 to 19\n"},
        {{"--slot", "2", "--note", "H-4"},
         "korvex: option --note needs a note from C-0 to B-7, such as C-4 or F#2\n"},
        {{"--note", "C-4"}, "korvex: option --note goes with --slot\n"},
        {{"--program", program.string(), "--slot", "8", "--render", wav.string()},
         "korvex: slot 8 is empty after the program runs\n"},
    };
    for (const Case& c : cases) {
        ProgramRun bad = run_with_pipes(c.args, {}, 60);
        EXPECT_EQ(bad.exit_code, 2) << c.error;
        EXPECT_EQ(bad.errors, c.error);
    }
}

} // namespace
