// The embedded render program decodes to exactly its streams and gives every slot its length,
// whatever the operations compute.
#include "synth/action_frame.h"
#include "synth/embedded_render_program.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test starts from one recorded run of the embedded program, so the slots and the frame's
// cursors hold the state left after its last action.
struct EmbeddedRun : ::testing::Test {
    RenderSlots slots;
    std::unique_ptr<ActionFrame> frame = std::make_unique<ActionFrame>();
    void SetUp() override {
        render_program_run_record(embedded_render_program(), slots, *frame);
    }
};

TEST_F(EmbeddedRun, DecoderEndsExactlyBeforeThePadding) {
    const RenderProgram& program = embedded_render_program();
    EXPECT_EQ(program.action_count, 25);
    EXPECT_EQ(program.float_count, 195);
    EXPECT_EQ(program.byte_count, 768);
    EXPECT_EQ(program.int_count, 4);
    // The cursors end short of each stream's count (194 of 195 floats, 765 of 768 bytes, 3 of 4
    // ints) and what remains is padding, so any action that reads one value more or fewer than it
    // should fails here.
    EXPECT_EQ(frame->float_cursor, 194);
    EXPECT_EQ(frame->byte_cursor, 765);
    EXPECT_EQ(frame->int_cursor, 3);
}

TEST_F(EmbeddedRun, SlotsTakeTheirFinalLengths) {
    const int32_t expected[SLOT_COUNT] = {0,      0,     22050, 84672, 83789, 88200, 88200,
                                          119070, 88200, 88200, 88200, 0,     0,     0,
                                          0,      0,     0,     0,     0,     0};
    for (int s = 0; s < SLOT_COUNT; s++) {
        EXPECT_EQ(slots.length[s], expected[s]) << "slot " << s;
        // A slot has samples exactly when its expected length is nonzero, so slots 0, 1 and 11
        // onward stay unallocated.
        EXPECT_EQ(slots.samples[s] != nullptr, expected[s] != 0) << "slot " << s;
    }
}

} // namespace
