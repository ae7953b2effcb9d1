// Render runs on several threads at once: each run keeps what it changes in its own working
// record, so runs side by side give the very slots of a run alone.
#include "synth/embedded_render_program.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace {

// Every sample of every slot, compared by its bits.
void expect_same_slots(const RenderSlots& got, const RenderSlots& alone, const char* run) {
    for (int s = 0; s < SLOT_COUNT; s++) {
        ASSERT_EQ(got.length[s], alone.length[s]) << run << ", slot " << s;
        for (int32_t n = 0; n < alone.length[s]; n++) {
            const double* a = &got.samples[s][n];
            const double* b = &alone.samples[s][n];
            ASSERT_EQ(std::memcmp(a, b, sizeof(double)), 0)
                << run << ", slot " << s << ", sample " << n << ": " << *a << " vs " << *b;
        }
    }
}

TEST(RenderThreads, TwoRunsAtOnceGiveTheSlotsOfOneRunAlone) {
    // The two threads also meet on the embedded program's first use.
    RenderSlots first, second;
    std::thread one([&] { render_program_run(embedded_render_program(), first); });
    std::thread two([&] { render_program_run(embedded_render_program(), second); });
    one.join();
    two.join();

    RenderSlots alone;
    render_program_run(embedded_render_program(), alone);
    ASSERT_NE(alone.length[6], 0);
    expect_same_slots(first, alone, "first thread");
    expect_same_slots(second, alone, "second thread");
}

} // namespace
