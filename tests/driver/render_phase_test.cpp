// The render phase's console text: the banner in six writes and one progress text per action,
// each handed to the console (flushed) before the result it announces enters the slot table.
#include "driver/render_phase.h"
#include "synth/embedded_render_program.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// What reached the console in each flush, and the slot lengths at that moment.
struct Flush {
    std::string text;
    std::array<int32_t, SLOT_COUNT> lengths;
};

RenderSlots slots;

ssize_t record_flush(void* cookie, const char* data, size_t size) {
    static_cast<std::vector<Flush>*>(cookie)->push_back({std::string(data, size), slots.length});
    return static_cast<ssize_t>(size);
}

TEST(RenderPhase, BannerAndProgressAreFlushedOneByOneBeforeTheirResults) {
    std::vector<Flush> flushes;
    std::FILE* console = fopencookie(&flushes, "w", {nullptr, record_flush, nullptr, nullptr});
    ASSERT_NE(console, nullptr);
    // Fully buffered: text reaches the cookie only when the program flushes.
    std::setvbuf(console, nullptr, _IOFBF, 1 << 16);
    render_phase_run(console, slots);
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
    ASSERT_EQ(flushes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++)
        EXPECT_EQ(flushes[i].text, expected[i]) << i;

    // Each progress text is out after the previous action's result is in the slot table and
    // before its own is: the previous action's target is filled, and a target met for the first
    // time is empty. With two threads an action may already be rendering on the other one when
    // it is announced (it waits only for the results it reads), so "before its action runs" no
    // longer holds; but the results enter the table in action order, each after its
    // announcement, so the text still tells how far the table has been filled.
    const RenderProgram& program = embedded_render_program();
    std::array<bool, SLOT_COUNT> filled{};
    for (int action = 0; action < 25; action++) {
        const Flush& flush = flushes[6 + action];
        if (action > 0) {
            EXPECT_NE(flush.lengths[program.targets[action - 1]], 0) << action;
        }
        int target = program.targets[action];
        if (!filled[target]) {
            EXPECT_EQ(flush.lengths[target], 0) << action;
        }
        filled[target] = true;
    }
}

} // namespace
