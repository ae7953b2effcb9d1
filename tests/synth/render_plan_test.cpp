// The decoding of a whole program before its actions render: what each action waits for,
// where its delay position starts, what it finds in the slots, and that no operation reads a
// slot its action does not wait for.
#include "synth/embedded_render_program.h"
#include "synth/op_table.h"
#include "synth/render_memory.h"
#include "synth/render_plan.h"
#include "tests/synth/test_program.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A plain sine at note 57 (warp 0.5, shape 0.5, gain 1) lasting `seconds`.
TestProgram& sine(TestProgram& p, uint8_t target, float seconds) {
    return p.action(0x81, target, {seconds, 0.5f, 0.5f, 1.0f}, {57});
}

// Op 0x07's bytes for one row: channels, rows, speed, then (note, slot, volume, 0, 0) per
// channel.
std::vector<uint8_t> one_row(std::vector<std::array<uint8_t, 3>> channels) {
    std::vector<uint8_t> bytes = {uint8_t(channels.size()), 1, 6};
    for (auto [note, slot, volume] : channels)
        bytes.insert(bytes.end(), {note, slot, volume, 0, 0});
    return bytes;
}

// Twelve actions: sines, a mix, an in-place invert, a delete, a copy of an empty slot, a
// sequencer, an op byte without an operation, a target outside the table, a delay network.
TestProgram twelve_actions() {
    TestProgram p;
    sine(p, 2, 0.01f);                                                     // 0
    sine(p, 3, 0.005f);                                                    // 1
    p.action(0x09, 4, {1, 1, 0, 0, 0, 0, 0, 0}, {2, 3, 0, 0, 0, 0, 0, 0}); // 2: mix of 2 and 3
    p.action(0x5a, 2, {}, {});  // 3: invert: reads its target, the sine of 0
    p.action(0x1f, 3, {}, {});  // 4: delete
    p.action(0x08, 5, {}, {3}); // 5: copy of the emptied slot: nothing to render
    p.action(0x08, 6, {}, {2}); // 6: copy of the inverted sine
    p.action(0x07, 7, {}, one_row({{48, 4, 0}, {48, 6, 0}}), {}, {}, {125}); // 7: plays 4, 6
    p.action(0x01, 8, {0.001f, 0, 0, 0}, {0}); // 8: no operation: repeats 7's last value
    sine(p, 0, 0.01f);                         // 9: no such target
    p.action(0x5e, 4, {0.9f, 0.6f, 0.1f, 0.4f, 30, 1}, {1}); // 10: delay network over the mix
    p.action(0x5a, 8, {}, {}); // 11: invert of 8, which nothing else reads
    return p;
}

TEST(RenderPlan, EachActionWaitsForTheActionsWhoseOutputItReadsAndStartsWhereTheLastEnded) {
    TestProgram p = twelve_actions();
    struct Expected {
        ActionEffect effect;
        int32_t length;
        std::vector<int> needs;
        int out_from;
        int32_t delay_pos;
    };
    using enum ActionEffect;
    const Expected expected[] = {
        {render, 440, {}, -1, 0},       {render, 220, {}, -1, 440},
        {render, 440, {0, 1}, -1, 660}, {render, 440, {0}, -1, 1100},
        {clear, 0, {}, -1, 0},          {clear, 0, {}, -1, 0},
        {render, 440, {3}, -1, 1540},   {render, 5292, {2, 6}, -1, 1980},
        {render, 44, {7}, 7, 7272},     {none, 0, {}, -1, 0},
        {render, 440, {2}, -1, 7316},   {render, 44, {8}, -1, 7756},
    };
    RenderSlots slots;
    RenderPlan plan = render_plan_make(p.program(), slots);
    ASSERT_EQ(plan.actions.size(), std::size(expected));
    for (size_t k = 0; k < plan.actions.size(); k++) {
        const PlannedAction& action = plan.actions[k];
        const Expected& e = expected[k];
        EXPECT_EQ(action.effect, e.effect) << k;
        EXPECT_EQ(action.length, e.length) << k;
        EXPECT_EQ(action.needs, e.needs) << k;
        EXPECT_EQ(action.out_from, e.out_from) << k;
        if (action.effect == render) {
            EXPECT_EQ(action.delay_pos, e.delay_pos) << k;
        }
    }
    // An output takes a buffer that earlier outputs left only where that adds nothing to what
    // it waits for: 8 writes into the buffer of 1 (emptied by 4), as 1 and its reader 2 are
    // among the actions 8 waits for; 6 not into that of 0 (replaced by 3), whose reader 2 is not.
    if (slot_store_reuses()) {
        EXPECT_EQ(plan.actions[8].output.get(), plan.actions[1].output.get());
        EXPECT_NE(plan.actions[6].output.get(), plan.actions[0].output.get());
    }
    // An action renders over its target's buffer where its op reads the target only sample by
    // sample and every other reader of the buffer comes before it: 11 over 8's output; not 3
    // over 0's, which 2 reads, nor 10 over 2's, which 7 reads, nor any op reading elsewhere.
    for (size_t k = 0; k < plan.actions.size(); k++)
        EXPECT_EQ(plan.actions[k].in_place, k == 11) << k;
    EXPECT_EQ(plan.actions[11].out, plan.actions[8].out);
    EXPECT_EQ(plan.actions[11].output, nullptr);
    // The chain through 0, 2, 7, 8 weighs more than any that 1 starts.
    EXPECT_GT(plan.actions[0].chain_cost, plan.actions[1].chain_cost);
    EXPECT_GT(plan.actions[2].chain_cost, plan.actions[7].chain_cost);
}

// A plan of records alone is a run's plan without outputs: the same actions, lengths, waits,
// repeated values and delay-line use, and records equal byte for byte (padding too: a memo
// compares them as bytes) but for the samples their views point at, which stay null.
TEST(RenderPlan, APlanOfRecordsAloneDecodesAsARunsPlanWithoutOutputs) {
    TestProgram twelve = twelve_actions();
    const struct {
        const char* name;
        RenderProgram program;
    } programs[] = {{"twelve actions", twelve.program()},
                    {"embedded program", embedded_render_program()}};
    for (const auto& [name, program] : programs) {
        SCOPED_TRACE(name);
        RenderSlots slots;
        RenderPlan run = render_plan_make(program, slots);
        RenderPlan records = render_plan_make(program, slots, nullptr, PlanMemory::records);
        ASSERT_EQ(records.actions.size(), run.actions.size());
        int rendering = 0;
        for (size_t k = 0; k < run.actions.size(); k++) {
            const PlannedAction& a = run.actions[k];
            const PlannedAction& b = records.actions[k];
            ASSERT_EQ(b.effect, a.effect) << k;
            EXPECT_EQ(b.target, a.target) << k;
            EXPECT_EQ(b.length, a.length) << k;
            EXPECT_EQ(b.needs, a.needs) << k;
            EXPECT_EQ(b.out_from, a.out_from) << k;
            EXPECT_EQ(b.uses_delay_lines, a.uses_delay_lines) << k;
            EXPECT_EQ(b.out, nullptr) << k;
            EXPECT_EQ(b.output, nullptr) << k;
            EXPECT_FALSE(b.in_place) << k;
            if (a.effect != ActionEffect::render) continue;
            rendering++;
            auto expected = std::make_unique<ActionFrame>();
            auto got = std::make_unique<ActionFrame>();
            render_plan_record(run, static_cast<int>(k), *expected);
            render_plan_record(records, static_cast<int>(k), *got);
            for (const double* samples : got->slots.samples)
                EXPECT_EQ(samples, nullptr) << k;
            expected->slots.samples.fill(nullptr);
            EXPECT_EQ(std::memcmp(expected.get(), got.get(), sizeof(ActionFrame)), 0) << k;
        }
        EXPECT_GT(rendering, 8);
    }
}

TEST(RenderPlan, EachRecordSeesTheSlotsAsTheActionsBeforeItLeaveThem) {
    RenderSlots slots;
    slot_fill(slots, 9, {0.5, 0.25});
    slot_fill(slots, 0, {1.0}); // the scratch slot reads as empty
    TestProgram p;
    sine(p, 2, 0.01f);                         // 0
    p.action(0x5a, 2, {}, {});                 // 1: replaces 2
    p.action(0x1f, 9, {}, {});                 // 2: empties the caller's slot 9
    p.action(0x08, 3, {}, {2});                // 3
    p.action(0x1d, 4, {}, {}, {}, {}, {0, 9}); // 4: reads nothing (its target is empty)
    RenderPlan plan = render_plan_make(p.program(), slots);
    const auto& a = plan.actions;
    ASSERT_EQ(a[3].effect, ActionEffect::render);
    struct Case {
        int action, slot;
        const double* samples;
        int32_t length;
    } cases[] = {
        {0, 0, nullptr, 0},    {0, 2, nullptr, 0},    {0, 9, slots.samples[9].get(), 2},
        {1, 2, a[0].out, 440}, {3, 2, a[1].out, 440}, {3, 9, nullptr, 0},
        {4, 3, a[3].out, 440},
    };
    auto record = std::make_unique<ActionFrame>();
    for (const Case& c : cases) {
        render_plan_record(plan, c.action, *record);
        const SlotView& view = record->slots;
        EXPECT_EQ(view.samples[c.slot], c.samples) << c.action << ", slot " << c.slot;
        EXPECT_EQ(view.length[c.slot], c.length) << c.action << ", slot " << c.slot;
    }
    EXPECT_EQ(a[4].length, 10);
    EXPECT_TRUE(a[4].needs.empty());
    // The invert renders over the sine, which nothing else reads.
    EXPECT_TRUE(a[1].in_place);
    EXPECT_EQ(a[1].out, a[0].out);
}

// One action of every op row (and an op byte outside the table with the input flag), over
// slots that all hold sound: the sources they name are slots 3 to 12.
std::vector<std::pair<std::string, TestProgram>> every_op() {
    auto one = [](uint8_t op, uint8_t target, std::vector<float> floats, std::vector<uint8_t> bytes,
                  std::vector<int32_t> ints = {}) {
        TestProgram p;
        p.action(op, target, floats, bytes, {}, {}, ints);
        return p;
    };
    const std::vector<float> curve = {0, -1, 0.5f, 1, 1, 0}; // three points
    auto with = [](std::vector<float> a, const std::vector<float>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    std::vector<uint8_t> cells = one_row({{60, 4, 0}, {48, 9, 50}, {0, 11, 0}});
    return {
        {"drum voice",
         one(0x00, 2,
             {0.05f, 50, 0.1f, 0.5f, 0.5f, 0.01f, 0.5f, 0.9f, 0.6f, -0.2f, 0.5f, 0.3f, 0.3f, 0.5f},
             {1, 1, 0, 0})},
        {"shaped oscillator", one(0x81, 2, {0.05f, 0.3f, 0.7f, 0.9f}, {52})},
        {"shaped oscillator 82", one(0x82, 2, {0.05f, 0.6f, 0.2f, 0.9f}, {52})},
        {"shaped oscillator 83", one(0x83, 2, {0.05f, 0.3f, 0.7f, 0.9f}, {40})},
        {"shaped oscillator 84", one(0x84, 2, {0.05f, 0.3f, 0.7f, 0.9f}, {64})},
        {"noise", one(0x05, 2, {0.05f, 0, 0.7f, 0.9f}, {0})},
        {"wave table",
         one(0x86, 2, with({0.05f, 0.7f, 0.3f, 0.4f, 0.8f, 0.37f, 0.11f}, curve), {45, 3, 1})},
        {"note sequencer",
         [&] {
             TestProgram p;
             p.action(0x07, 2, {}, cells, {}, {}, {125});
             return p;
         }()},
        {"copy", one(0x08, 2, {}, {7})},
        {"mix", one(0x09, 2, {0.5f, 0.3f, 0, 0.7f, 0, 0, 0, 0}, {3, 5, 0, 11, 0, 0, 0, 0})},
        {"linear breakpoints", one(0x8a, 2, with({0.05f, 0.8f, 0}, curve), {45, 3})},
        {"stepped breakpoints", one(0x8b, 2, with({0.05f, 0.8f, 0}, curve), {45, 3})},
        {"smooth breakpoints", one(0x8c, 2, with({0.05f, 0.8f, 0}, curve), {45, 3})},
        {"blurred breakpoints", one(0x8d, 2, with({0.05f, 0.8f, 0.1f}, curve), {45, 3})},
        {"resonator",
         one(0x4e, 2, with(with(with({0.6f, 0.7f}, curve), curve), curve), {0, 3, 3, 3})},
        {"equaliser", one(0x0f, 2, {180, 120, 200, 90, 150, 210, 60, 170, 130, 190}, {})},
        {"band compressor", one(0x50, 2, with({0.7f, 0.6f, 0.9f, 0.3f, 1.1f}, curve), {0, 3})},
        {"band waveshaper", one(0x51, 2, with({0.8f, 0.2f, 1.3f}, curve), {0, 3})},
        {"chorus", one(0x52, 2, {3, 8, 0.4f, 0.5f, 0.3f, 0.6f}, {4})},
        {"flanger", one(0x53, 2, {0.7f, 1, 4, 0.5f, 1.2f}, {})},
        {"reverb", one(0x54, 2, {13, 17, 11, 300, 40, 0.9f, 0.4f, 100, 0.5f}, {})},
        {"cross-modulation",
         one(0x15, 2, {0.3f, 0.5f, 0.8f, -0.4f, 20, 50, 0.6f, 0.3f, 0.5f, 0.9f}, {12})},
        {"granular resampler",
         one(0x16, 2, {0.05f, 1, 5, 2, 9, -1, 1, -2, 0.5f, 0.1f, 2, 0.3f, 1.2f, 0.3f, 0.9f}, {})},
        {"envelope", one(0x57, 2, with({2.2f}, curve), {0, 3})},
        {"pitch bend", one(0x18, 2, with({0.6f}, curve), {0, 3})},
        {"filter sweep", one(0x59, 2, with(curve, curve), {0, 3, 3})},
        {"invert", one(0x5a, 2, {}, {})},
        {"reverse", one(0x1b, 2, {}, {})},
        {"normalize", one(0x5c, 2, {}, {})},
        {"crop", one(0x1d, 2, {}, {}, {100, 1099})},
        {"delay network", one(0x5e, 2, {0.7f, 0.9f, 0.3f, 0.2f, 15, 0.8f}, {2})},
        {"input flag without an operation", one(0x41, 2, {0.05f, 0, 0, 0}, {0})},
    };
}

// Renders a decoded action alone in a copy of its record, over the given view, into `out`.
void render_copy(const ActionFrame& decoded, const SlotView& view, double* out) {
    auto frame = std::make_unique<ActionFrame>(decoded);
    frame->slots = view;
    DelayMemory memory = delay_memory_make();
    delay_memory_lend(memory, frame->synth);
    action_reset(*frame);
    action_render(*frame, out);
    delay_memory_return(memory, frame->synth);
}

std::vector<double> render_alone(const ActionFrame& decoded, const SlotView& view) {
    std::vector<double> out(decoded.out_length);
    render_copy(decoded, view, out.data());
    return out;
}

// The same over a copy of the action's target, writing its output into that copy as it reads
// it.
std::vector<double> render_over_target(const ActionFrame& decoded, const SlotView& view) {
    int t = decoded.target;
    std::vector<double> target(view.samples[t], view.samples[t] + view.length[t]);
    SlotView over = view;
    over.samples[t] = target.data();
    render_copy(decoded, over, target.data());
    target.resize(decoded.out_length);
    return target;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

TEST(ActionReads, NoOperationReadsASlotItsActionDoesNotWaitFor) {
    // Every slot holds one sound; swapping the sound of a slot outside an action's reads for
    // another of the same length must leave its output as it is, bit for bit, and swapping
    // those it reads must change it.
    constexpr int32_t LENGTH = 3000;
    std::vector<std::vector<double>> first(SLOT_COUNT), second(SLOT_COUNT);
    RenderSlots slots;
    SlotView view;
    for (int s = 1; s < SLOT_COUNT; s++) {
        for (int n = 0; n < LENGTH; n++) {
            first[s].push_back(0.5 * std::sin(0.01 * n * s) + 0.01 * s);
            second[s].push_back(0.3 * std::cos(0.017 * n * (s + 2)) - 0.02 * s);
        }
        slot_fill(slots, s, first[s]);
        view.samples[s] = first[s].data();
        view.length[s] = LENGTH;
    }
    for (auto& [name, program] : every_op()) {
        RenderPlan plan = render_plan_make(program.program(), slots);
        ASSERT_EQ(plan.actions[0].effect, ActionEffect::render) << name;
        auto decoded = std::make_unique<ActionFrame>();
        render_plan_record(plan, 0, *decoded);
        SlotSet reads = action_reads(*decoded);
        std::vector<double> base = render_alone(*decoded, view);
        ASSERT_FALSE(base.empty()) << name;
        SlotView swapped_read = view;
        for (int s = 1; s < SLOT_COUNT; s++) {
            SlotView swapped = view;
            swapped.samples[s] = second[s].data();
            if (reads >> s & 1) {
                swapped_read.samples[s] = second[s].data();
                continue;
            }
            EXPECT_TRUE(same_bits(render_alone(*decoded, swapped), base))
                << name << " reads slot " << s;
        }
        if (reads != 0 && op_describe(decoded->op_byte).operation) {
            EXPECT_FALSE(same_bits(render_alone(*decoded, swapped_read), base))
                << name << " does not read what it waits for";
        }
    }
}

TEST(ActionReads, AnActionThatRendersInPlaceGivesTheBitsOfARenderBesideItsTarget) {
    constexpr int32_t LENGTH = 3000;
    std::vector<std::vector<double>> sounds(SLOT_COUNT);
    RenderSlots slots;
    SlotView view;
    for (int s = 1; s < SLOT_COUNT; s++) {
        for (int n = 0; n < LENGTH; n++)
            sounds[s].push_back(0.6 * std::sin(0.013 * n * s) * std::exp(-0.0005 * n));
        slot_fill(slots, s, sounds[s]);
        view.samples[s] = sounds[s].data();
        view.length[s] = LENGTH;
    }
    std::vector<std::string> in_place;
    for (auto& [name, program] : every_op()) {
        RenderPlan plan = render_plan_make(program.program(), slots);
        auto record = std::make_unique<ActionFrame>();
        render_plan_record(plan, 0, *record);
        const ActionFrame& decoded = *record;
        if (decoded.out_length > LENGTH) continue; // its output does not fit over its target
        std::vector<double> beside = render_alone(decoded, view);
        std::vector<double> over = render_over_target(decoded, view);
        if (action_renders_in_place(decoded)) {
            in_place.push_back(name);
            EXPECT_TRUE(same_bits(over, beside)) << name;
        } else if (name == "reverse" || name == "equaliser") {
            // Ops that read the target elsewhere would read their own output.
            EXPECT_FALSE(same_bits(over, beside)) << name;
        }
    }
    EXPECT_EQ(in_place,
              (std::vector<std::string>{"resonator", "band compressor", "band waveshaper", "chorus",
                                        "flanger", "reverb", "envelope", "filter sweep", "invert",
                                        "delay network", "input flag without an operation"}));
}

} // namespace
