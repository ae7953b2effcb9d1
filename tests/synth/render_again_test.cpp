// Rendering again from the plan's records: what an action starts from beyond its parameters and
// the slots it reads (the value an op byte without an operation repeats, the delay position of
// an op that uses the delay lines) decides whether it renders anew, and the slots always come
// out as a full run's, bit for bit.
#include "synth/render_again.h"
#include "synth/render_program.h"
#include "tests/synth/test_program.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A shaped sine at note 57 (warp 0.5, shape 0.5) of `seconds` and `gain`.
void sine_of(TestProgram& p, uint8_t target, float seconds, float gain) {
    p.action(0x81, target, {seconds, 0.5f, 0.5f, gain}, {57});
}

// A sine, then op byte 0x01 (no operation): its output repeats the sine's last value.
TestProgram repeat_after(float gain) {
    TestProgram p;
    sine_of(p, 2, 0.01f, gain);
    p.action(0x01, 3, {0.001f, 0, 0, 0}, {0});
    return p;
}

// Two sines, then a delay network over the second: the network starts writing its lines where
// the two sines' lengths leave the delay position.
TestProgram network_after(float first_seconds, float first_gain) {
    TestProgram p;
    sine_of(p, 2, first_seconds, first_gain);
    sine_of(p, 3, 0.02f, 1.0f);
    p.action(0x5e, 3, {0.9f, 0.6f, 0.1f, 0.4f, 30, 1}, {1});
    return p;
}

void count_action(int, void* user) {
    ++*static_cast<int*>(user);
}

bool same_slots(const RenderSlots& a, const RenderSlots& b) {
    for (int s = 0; s < SLOT_COUNT; s++) {
        if (a.length[s] != b.length[s]) return false;
        if (a.length[s] != 0 &&
            std::memcmp(a.samples[s].get(), b.samples[s].get(), a.length[s] * sizeof(double)) != 0)
            return false;
    }
    return true;
}

TEST(RenderAgain, WhatAnActionRepeatsOrWhereItsDelayLinesStartDecidesWhetherItRendersAnew) {
    const struct {
        const char* what;
        TestProgram before, after;
        int rendered; // actions of `after` rendered anew
    } cases[] = {
        {"the repeated value follows the sine's gain", repeat_after(1.0f), repeat_after(0.5f), 2},
        {"the network starts further on after a longer first sine", network_after(0.01f, 1.0f),
         network_after(0.02f, 1.0f), 2},
        {"the network starts where it did after a louder first sine", network_after(0.01f, 1.0f),
         network_after(0.01f, 0.5f), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RenderMemo memo;
        RenderSlots first, again, full;
        render_program_again(c.before.program(), memo, first);
        int rendered = 0;
        render_program_again(c.after.program(), memo, again, count_action, &rendered);
        render_program_run(c.after.program(), full);
        EXPECT_EQ(rendered, c.rendered);
        EXPECT_TRUE(same_slots(again, full));
        // The same program once more renders nothing and gives the same slots.
        RenderSlots same;
        rendered = 0;
        render_program_again(c.after.program(), memo, same, count_action, &rendered);
        EXPECT_EQ(rendered, 0);
        EXPECT_TRUE(same_slots(same, full));
    }
}

} // namespace
