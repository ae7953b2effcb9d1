// Render runs and threads: runs on several threads at once keep what they change in their own
// working records, and one run gives the same bits on any number of threads, with its results
// entering the slot table and its progress told in action order.
#include "synth/action_frame.h"
#include "synth/embedded_render_program.h"
#include "tests/synth/test_program.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

// Three chains of actions that can render side by side and meet in mixes, the sequencer and
// the cross-modulation, with every delay effect (they take turns with the run's delay lines,
// and each action starts at the position the actions before it leave), an op byte without an operation
// (it repeats the last value of whichever action rendered last), deletes and an action with
// nothing to render.
TestProgram crossing_chains() {
    TestProgram p;
    p.action(0x00, 2, {0.3f, 50, 0.1f, 0.5f, 0.5f, 0.01f, 0.5f, 0.9f, 0.6f, -0.2f, 0.5f, 0.3f,
                       0.3f, 0.5f}, {1, 1, 0, 0});                            // 0
    p.action(0x81, 3, {0.4f, 0.3f, 0.7f, 0.9f}, {52});                        // 1
    p.action(0x05, 4, {0.2f, 0, 0.7f, 0.9f}, {0});                            // 2
    p.action(0x52, 3, {3, 8, 0.4f, 0.5f, 0.3f, 0.6f}, {4});                   // 3: chorus
    p.action(0x5e, 2, {0.7f, 0.9f, 0.3f, 0.2f, 150, 0.8f}, {2});              // 4
    p.action(0x09, 5, {0.5f, 0.5f, 0, 0, 0, 0, 0, 0}, {2, 3, 0, 0, 0, 0, 0, 0}); // 5
    p.action(0x53, 4, {0.7f, 1, 4, 0.5f, 1.2f}, {});                          // 6: flanger
    p.action(0x54, 5, {13, 17, 11, 300, 40, 0.9f, 0.4f, 100, 0.5f}, {});      // 7: reverb
    std::vector<uint8_t> cells = {3, 2, 6};
    for (auto cell : {std::array<uint8_t, 3>{60, 2, 0}, {48, 4, 70}, {55, 3, 0},  // row 0
                      std::array<uint8_t, 3>{0, 0, 1}, {50, 2, 0}, {0, 0, 0}}) {  // row 1
        cells.insert(cells.end(), {cell[0], cell[1], cell[2], 0, 0});
    }
    p.action(0x07, 6, {}, cells, {}, {}, {300});                              // 8
    p.action(0x01, 7, {0.01f, 0, 0, 0}, {0});                                 // 9: no operation
    p.action(0x1f, 4, {}, {});                                                // 10: delete
    p.action(0x15, 6, {0.3f, 0.5f, 0.8f, -0.4f, 20, 50, 0.6f, 0.3f, 0.5f, 0.9f}, {3}); // 11
    p.action(0x16, 3, {0.2f, 1, 5, 2, 9, -1, 1, -2, 0.5f, 0.1f, 2, 0.3f, 1.2f, 0.3f, 0.9f},
             {});                                                             // 12: granular
    p.action(0x08, 8, {}, {4});                                               // 13: nothing
    p.action(0x0f, 5, {180, 120, 200, 90, 150, 210, 60, 170, 130, 190}, {});  // 14: equaliser
    p.action(0x86, 9, {0.25f, 0.7f, 0.3f, 0.4f, 0.8f, 0.37f, 0.11f}, {45, 2, 1},
             {{0, 0.2f}, {1, 0.9f}});                                         // 15
    p.action(0x4e, 9, {0.6f, 0.7f}, {0, 2, 2, 2},
             {{0, 0}, {1, 1}, {0, 0.5f}, {1, 0.5f}, {0, 0}, {1, 1}});         // 16: resonator
    p.action(0x50, 6, {0.7f, 0.6f, 0.9f, 0.3f, 1.1f}, {0, 2}, {{0, 0}, {1, 1}}); // 17
    p.action(0x09, 10, {1, 1, 1, 0, 0, 0, 0, 0}, {5, 6, 9, 0, 0, 0, 0, 0});   // 18
    p.action(0x5e, 10, {0.9f, 0.6f, 0.1f, 0.4f, 300, 1}, {1});                // 19
    return p;
}

TEST(RenderOnThreads, EveryThreadCountGivesTheSlotsOfTheOneThreadRun) {
    TestProgram chains = crossing_chains();
    const struct {
        const char* name;
        RenderProgram program;
    } programs[] = {{"embedded program", embedded_render_program()},
                    {"crossing chains", chains.program()}};
    for (const auto& [name, program] : programs) {
        RenderSlots alone;
        render_program_run_threads(program, alone, 1);
        ASSERT_NE(alone.length[2], 0) << name;
        // Each run may take the actions in another order; a count beyond the most is held there.
        for (int threads : {2, 3, RENDER_THREADS_MAX + 1}) {
            for (int run = 0; run < 2; run++) {
                RenderSlots got;
                render_program_run_threads(program, got, threads);
                std::string what = std::string(name) + " on " + std::to_string(threads);
                expect_same_slots(got, alone, what.c_str());
            }
        }
    }
}

// What the progress callback found: the thread it was told on and every slot's length.
struct Announcement {
    std::thread::id thread;
    std::array<int32_t, SLOT_COUNT> lengths;
};
struct ProgressLog {
    const RenderSlots* slots;
    std::vector<Announcement> calls;
};

void log_announcement(int action, void* user) {
    auto* log = static_cast<ProgressLog*>(user);
    ASSERT_EQ(action, static_cast<int>(log->calls.size()));
    log->calls.push_back({std::this_thread::get_id(), log->slots->length});
}

TEST(RenderOnThreads, EachActionIsAnnouncedInOrderBetweenThePreviousResultAndItsOwn) {
    // On two threads as on one, action N is told on the calling thread when the slot table
    // holds the results of the actions before N and not yet N's. (A result that a later one
    // replaces may be overwritten before then, once nothing reads it any more: the samples are
    // compared when the runs are over.)
    const RenderProgram& program = embedded_render_program();
    RenderSlots alone_slots, threaded_slots;
    ProgressLog alone{&alone_slots, {}}, threaded{&threaded_slots, {}};
    render_program_run_threads(program, alone_slots, 1, log_announcement, &alone);
    render_program_run_threads(program, threaded_slots, 2, log_announcement, &threaded);
    ASSERT_EQ(alone.calls.size(), static_cast<size_t>(program.action_count));
    ASSERT_EQ(threaded.calls.size(), alone.calls.size());
    for (size_t n = 0; n < alone.calls.size(); n++) {
        const Announcement& got = threaded.calls[n];
        const Announcement& expected = alone.calls[n];
        EXPECT_EQ(got.thread, std::this_thread::get_id()) << n;
        EXPECT_EQ(got.lengths, expected.lengths) << n;
    }
    expect_same_slots(threaded_slots, alone_slots, "the run on two threads");
}

TEST(RenderOnThreads, ActionNIsAnnouncedWhenTheTableHoldsTheResultsOfTheActionsBeforeIt) {
    // What the table holds when action N is told, on one thread and on several, is what a run
    // of the program's first N actions leaves.
    TestProgram chains = crossing_chains();
    RenderProgram program = chains.program();
    std::vector<std::array<int32_t, SLOT_COUNT>> before(program.action_count);
    for (int n = 0; n < program.action_count; n++) {
        RenderProgram first_n = program;
        first_n.action_count = n;
        RenderSlots slots;
        render_program_run_threads(first_n, slots, 1);
        before[n] = slots.length;
    }
    for (int threads : {1, 2}) {
        RenderSlots slots;
        ProgressLog log{&slots, {}};
        render_program_run_threads(program, slots, threads, log_announcement, &log);
        ASSERT_EQ(log.calls.size(), before.size()) << threads;
        for (size_t n = 0; n < before.size(); n++) {
            EXPECT_EQ(log.calls[n].thread, std::this_thread::get_id()) << threads << ", " << n;
            EXPECT_EQ(log.calls[n].lengths, before[n]) << threads << ", " << n;
        }
    }
}

// A record with what may differ from run to run cleared: its view of the slots, which points at
// the run's own buffers, and the padding in each filter section, which is built on the stack.
void clear_run_specifics(ActionFrame& record) {
    record.slots = SlotView{};
    for (TwoPoleSection& section : record.synth.filter_sections) {
        TwoPoleSection fields;
        std::memset(&fields, 0, sizeof fields);
        fields.valid = section.valid;
        fields.high_pass = section.high_pass;
        fields.frequency = section.frequency;
        fields.resonance = section.resonance;
        fields.a = section.a;
        fields.b1 = section.b1;
        fields.a1 = section.a1;
        fields.a2 = section.a2;
        std::memcpy(&section, &fields, sizeof section);
    }
}

TEST(RenderOnThreads, EveryThreadCountLeavesTheSameRecord) {
    // The record of the last render action, whichever thread rendered it.
    TestProgram chains = crossing_chains();
    auto record_on = [&](int threads) {
        RenderSlots slots;
        auto record = std::make_unique<ActionFrame>();
        render_program_run_record(chains.program(), slots, *record, threads);
        clear_run_specifics(*record);
        return record;
    };
    std::unique_ptr<ActionFrame> alone = record_on(1);
    EXPECT_EQ(alone->action, 20);
    EXPECT_EQ(alone->op_byte, 0x5e);
    for (int threads : {2, RENDER_THREADS_MAX}) {
        std::unique_ptr<ActionFrame> got = record_on(threads);
        EXPECT_EQ(std::memcmp(got.get(), alone.get(), sizeof(ActionFrame)), 0) << threads;
    }
}

} // namespace
