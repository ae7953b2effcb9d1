// The compose tool as the build runs it: a bad score stops it with the file, line and reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

// Reads the whole file into a string; a file that cannot be opened gives an empty one.
std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ComposeTool, ABadScoreFailsWithFileLineAndReasonAndWritesNothing) {
    std::string dir = testing::TempDir();
    std::string score = dir + "bad.score";
    std::string xm = dir + "bad.xm";
    std::string errors = dir + "bad.err";
    std::ofstream(score) << "channels 4\nspeed 6\nbpm 125\norder 0\npattern 0\n  00 | X-4\n";
    std::remove(xm.c_str());
    // KORVEX_COMPOSE names the tool to run, and '2>' sends its error output to the errors file.
    std::string command =
        std::string(KORVEX_COMPOSE) + " " + score + " --xm " + xm + " 2>" + errors;
    // std::system returns a wait status here, which WIFEXITED and WEXITSTATUS decode into a normal
    // exit and its code.
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(read_text(errors), score + ":6: channel 1: a cell has four fields (note, "
                                         "instrument, volume, effect), not 1: ' X-4'\n");
    EXPECT_FALSE(std::ifstream(xm).good());
}

// A score whose instrument takes its sound from a render slot, and programs that render it.
TEST(ComposeTool, TheScoresSlotsMustBeRenderedAndAgreeWithTheProgram) {
    std::string dir = testing::TempDir();
    std::string score = dir + "slots.score";
    std::string program = dir + "slots.kvp";
    std::string xm = dir + "slots.xm";
    std::string source = dir + "slots_program.cpp";
    std::string errors = dir + "slots.err";
    std::ofstream(score) << "channels 1\nspeed 6\nbpm 125\norder 0\ninstrument 1 \"tone\"\n"
                            "  slot 3 first 1/2\n  loop forward 0 rest\npattern 0\n  00 | C-4 01 .. ...\n";
    const std::string tone = "action shaped-sine -> 3\n  length = 0.01\n  note = A-4\n";
    // Exit status is 2 when the score needs a program and none is given, 1 for a slot mismatch, an
    // empty slot or a bad program, and 0 for the good one. A bad program's errors all come
    // together, with line and column: 2:8 is where 'shaped-sine' starts after 'action ', and 3:10
    // is where 'Z-4' starts after '  note = '.
    struct Case {
        std::string program; // "" for none
        int status;
        std::string errors;
    } cases[] = {
        {"", 2, score + ": its instruments take render slots: give the program with --program\n"},
        {"instrument 1 slot 2\n" + tone, 1,
         score + ":6: instrument 1 takes slot 3 here, but slot 2 in the render program\n"},
        {tone, 1,
         score + ":6: instrument 1 takes slot 3 here, but no slot in the render program\n"},
        {"instrument 1 slot 3\naction shaped-sine -> 4\n  length = 0.01\n  note = A-4\n", 1,
         score + ":6: slot 3 is empty after the render\n"},
        {"instrument 1 slot 3\naction shaped-sine -> 3\n  note = Z-4\n  gain = x\n", 1,
         program + ":2:8: shaped-sine needs 'length'\n" + program +
             ":3:10: a note is written C-4, C#4 ... B-9, or as a number 0..255, not 'Z-4'\n" +
             program + ":4:10: 'x' is not a number\n"},
        {"instrument 1 slot 3\n" + tone, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        // Both outputs are removed before each case so the checks below see only this case's
        // files.
        std::remove(xm.c_str());
        std::remove(source.c_str());
        std::ofstream(program) << c.program;
        // --program and --program-cpp are passed only when the case has a program.
        std::string command = std::string(KORVEX_COMPOSE) + " " + score +
                              (c.program.empty() ? "" : " --program " + program) + " --xm " + xm +
                              (c.program.empty() ? "" : " --program-cpp " + source) + " 2>" + errors;
        int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        EXPECT_EQ(read_text(errors), c.errors);
        // Everything or nothing is written.
        EXPECT_EQ(std::ifstream(xm).good(), c.status == 0);
        EXPECT_EQ(std::ifstream(source).good(), c.status == 0 && !c.program.empty());
    }
    // The last, good program, assembled.
    EXPECT_NE(read_text(source).find("constexpr std::array<uint8_t, 1> OPS = {{\n    129,\n}};"),
              std::string::npos);
}

} // namespace
