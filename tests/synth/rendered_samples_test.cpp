// The rendered sounds as samples: which slot each instrument takes, and the conversion of slot
// values to 16 bit.
#include <gtest/gtest.h>

#include <vector>

#include "synth/embedded_render_program.h"
#include "synth/rendered_samples.h"

namespace {

// Instruments 0 and 1 take slots 5 and 4, instruments 2 to 5 share slot 6, and any instrument
// outside 0..5, negative ones included, gives -1, meaning no slot.
TEST(RenderedSamples, TheBuiltinProgramGivesInstrumentsZeroToFiveSlotsFiveFourAndSix) {
    struct Case {
        int32_t instrument;
        int32_t slot;
    } cases[] = {{0, 5}, {1, 4}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, -1}, {127, -1}, {-1, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(rendered_slot_for_instrument(embedded_program_data(), c.instrument), c.slot)
            << c.instrument;
}

TEST(RenderedSamples, ClipsScalesBy32765AndTruncatesTowardZero) {
    struct Case {
        double value;
        int16_t expected;
    } cases[] = {
        {1.5, 32765}, {-2.0, -32765}, {1.0, 32765},    {-1.0, -32765},
        {0.5, 16382}, {-0.5, -16382}, {0.0, 0},        {1e-6, 0},
        {-1e-6, 0},   {0.25, 8191},   {-0.75, -24573}, {0.99999, 32764},
    };
    for (const Case& c : cases) {
        // The output starts at 12345, so a call that wrote nothing would fail the case instead of
        // passing as zero.
        int16_t out = 12345;
        rendered_slot_to_pcm16(&c.value, 1, &out, 1);
        EXPECT_EQ(out, c.expected) << c.value;
    }
}

// With 3 slot values and 6 outputs, outputs 3..5 become zero rather than keeping 777; a null slot
// gives zeros even though its stated length is 100.
TEST(RenderedSamples, ValuesBeyondAShortOrMissingSlotAreZero) {
    const std::vector<double> slot = {0.5, -0.5, 1.0};
    std::vector<int16_t> out(6, 777);
    rendered_slot_to_pcm16(slot.data(), 3, out.data(), 6);
    EXPECT_EQ(out, (std::vector<int16_t>{16382, -16382, 32765, 0, 0, 0}));

    std::vector<int16_t> none(4, 777);
    rendered_slot_to_pcm16(nullptr, 100, none.data(), 4);
    EXPECT_EQ(none, (std::vector<int16_t>(4, 0)));
}

// Shared by the tests below and never reset between them, so a slot set by one test is still set
// in the next; each test sets the slots it reads before reading them.
RenderSlots render_slots;

// Puts `values` into slot `s` of the test's slot table.
void set_slot(int s, const std::vector<double>& values) {
    render_slots.samples[s] = std::make_unique<double[]>(values.size());
    std::copy(values.begin(), values.end(), render_slots.samples[s].get());
    render_slots.length[s] = static_cast<int32_t>(values.size());
}

// Fills a 16-bit sample of `length` values as the loader's hook does, and returns the buffer
// (length + 8 values, zero-filled beforehand); `printed` is the program's "+" mark when the
// instrument has a slot.
std::vector<int16_t> hook(int32_t instrument, int32_t, int32_t length, std::string& printed) {
    // The eight extra values must still be zero afterwards, which shows the fill wrote nothing
    // past `length`.
    std::vector<int16_t> buffer(length + 8, 0);
    // The size is passed as length * 2, two bytes for each 16-bit value.
    bool filled = rendered_sample_fill(embedded_program_data(), render_slots, buffer.data(),
                                       length * 2, instrument);
    // The mark depends only on whether the fill reports a slot for the instrument, not on the
    // slot's contents.
    printed = filled ? "+" : "";
    return buffer;
}

// Slots 4, 5 and 6 hold 0.25, 0.5 and -0.5, so instrument 1 gets 8191, instrument 0 gets 16382,
// and instruments 2 and 5 both get -16382 from slot 6; instruments 6 and 40 have no slot, leave
// zeros and print nothing.
TEST(RenderedSamples, FillsEachInstrumentFromItsSlotAndPrintsAMark) {
    set_slot(4, {0.25, 0.25, 0.25});
    set_slot(5, {0.5, 0.5, 0.5});
    set_slot(6, {-0.5, -0.5, -0.5});
    struct Case {
        int32_t instrument;
        int16_t value;
        const char* printed;
    } cases[] = {{0, 16382, "+"},  {1, 8191, "+"}, {2, -16382, "+"},
                 {5, -16382, "+"}, {6, 0, ""},     {40, 0, ""}};
    for (const Case& c : cases) {
        std::string printed;
        std::vector<int16_t> buffer = hook(c.instrument, 0, 3, printed);
        EXPECT_EQ(printed, c.printed) << c.instrument;
        EXPECT_EQ(buffer, (std::vector<int16_t>{c.value, c.value, c.value, 0, 0, 0, 0, 0, 0, 0, 0}))
            << c.instrument;
    }
}

// The two calls differ only in the second argument, which `hook` ignores, so both fills read slot
// 5 from its start; samples 2 and 3 show 1.5 and -2.0 clipped.
TEST(RenderedSamples, EverySampleOfAnInstrumentGetsTheSameStartOfTheSlot) {
    set_slot(5, {0.5, -0.5, 1.5, -2.0});
    std::string printed;
    std::vector<int16_t> first = hook(0, 0, 4, printed);
    std::vector<int16_t> second = hook(0, 1, 4, printed);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first[2], 32765);
    EXPECT_EQ(first[3], -32765);
}

// Slot 4 holds 2 values but 5 are asked for, so values 2..4 stay at the buffer's zeros.
TEST(RenderedSamples, ASampleLongerThanItsSlotKeepsZerosPastTheSlot) {
    set_slot(4, {1.0, 1.0});
    std::string printed;
    std::vector<int16_t> buffer = hook(1, 0, 5, printed);
    EXPECT_EQ(buffer, (std::vector<int16_t>{32765, 32765, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // With slot 6 emptied, instrument 3 still maps to a slot, so the mark is printed while every
    // value stays zero.
    render_slots.samples[6].reset();
    render_slots.length[6] = 0;
    buffer = hook(3, 0, 5, printed);
    EXPECT_EQ(buffer, std::vector<int16_t>(13, 0));
    EXPECT_EQ(printed, "+");
}

} // namespace
