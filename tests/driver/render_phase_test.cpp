// The render phase's console text: the banner in six writes and one progress text per action,
// each handed to the console (flushed) on its own, and the slots it rendered. (That each text
// comes before the result it announces enters the slot table is the render run's promise,
// tested with the run.)
#include "face/render_phase.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

ssize_t record_flush(void* cookie, const char* data, size_t size) {
    static_cast<std::vector<std::string>*>(cookie)->emplace_back(data, size);
    return static_cast<ssize_t>(size);
}

TEST(RenderPhase, BannerAndProgressAreFlushedOneByOne) {
    std::vector<std::string> flushes;
    std::FILE* console = fopencookie(&flushes, "w", {nullptr, record_flush, nullptr, nullptr});
    ASSERT_NE(console, nullptr);
    // Fully buffered: text reaches the cookie only when the program flushes.
    std::setvbuf(console, nullptr, _IOFBF, 1 << 16);
    korvex_program* program = korvex_program_load_builtin();
    korvex_slots* slots = render_phase_run(console, program);
    korvex_program_free(program);
    std::fclose(console);

    const std::string rule = std::string(73, '=') + "\n\n";
    std::vector<std::string> expected = {
        rule,
        std::string(12, ' ') + "KORVEX'08 32-EXE MUSIC\n",
        std::string(13, ' ') + "\n",
        std::string(14, ' ') + "ruk/plenk - morvath\n",
        std::string(13, ' ') + "\n\n",
        rule,
    };
    for (int action = 0; action < 25; action++) {
        expected.push_back("Render action no." + std::to_string(action) + "\r" +
                           std::string(21, ' '));
    }
    EXPECT_EQ(flushes, expected);

    // The instruments' sounds are there: slots 4, 5 and 6.
    ASSERT_NE(slots, nullptr);
    for (int slot : {4, 5, 6})
        EXPECT_GT(korvex_slots_length(slots, slot), 44100) << slot;
    EXPECT_EQ(korvex_slots_length(slots, 0), 0);
    korvex_slots_free(slots);
}

} // namespace
