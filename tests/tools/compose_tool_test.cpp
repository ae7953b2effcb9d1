// The compose tool as the build runs it: a bad score stops it with the file, line and reason.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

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
    std::string command =
        std::string(KORVEX_COMPOSE) + " " + score + " --xm " + xm + " 2>" + errors;
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(read_text(errors), score + ":6: channel 1: a cell has four fields (note, "
                                         "instrument, volume, effect), not 1: ' X-4'\n");
    EXPECT_FALSE(std::ifstream(xm).good());
}

} // namespace
