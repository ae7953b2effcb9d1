// The embedded module is the score compiled now: composing the score again gives its bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/embedded_module.h"

namespace {

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(EmbeddedModule, ComposingTheScoreAgainGivesTheEmbeddedBytes) {
    std::string out = testing::TempDir() + "korvex_again.xm";
    std::string command = std::string(KORVEX_COMPOSE) + " " + KORVEX_SCORE + " --xm " + out;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<uint8_t> again = read_bytes(out);
    std::vector<uint8_t> embedded(embedded_module, embedded_module + embedded_module_size);
    ASSERT_EQ(again.size(), embedded.size());
    EXPECT_TRUE(again == embedded);
    std::remove(out.c_str());
}

} // namespace
