// The decoding of a whole render program ahead of its rendering: records, buffers, the delay
// positions and what each action waits for.
#include "synth/render_plan.h"

#include "synth/generators/synth_state.h"
#include "synth/op_table.h"
#include "synth/precomputed_tables.h"
#include "synth/render_memory.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <vector>

namespace {

// The chain costs, from the last action back: an action's own cost plus the longest chain
// among the actions that wait for it.
void add_chain_costs(RenderPlan& plan) {
    std::vector<double> after(plan.actions.size(), 0.0);
    for (size_t k = plan.actions.size(); k-- > 0;) {
        PlannedAction& action = plan.actions[k];
        if (action.effect != ActionEffect::render) continue;
        OpDescription op = op_describe(action.op_byte);
        action.chain_cost = static_cast<double>(action.length) * op.cost + after[k];
        for (int need : action.needs)
            after[need] = std::max(after[need], action.chain_cost);
    }
}

// An action's ancestors within the plan's window, the actions it waits for directly or through
// others: bit d stands for the action d + 1 before it.
using Ancestry = std::array<uint64_t, PLAN_WINDOW / 64>;

// Adds to `into` the ancestors `from` of an action `distance` before it, and that action.
void ancestry_add(Ancestry& into, const Ancestry& from, int distance) {
    constexpr int WORDS = PLAN_WINDOW / 64;
    if (distance > PLAN_WINDOW) return;
    int words = distance / 64;
    int bits = distance % 64;
    for (int w = WORDS - 1; w >= words; w--) {
        uint64_t moved = from[w - words] << bits;
        if (bits != 0 && w - words >= 1) moved |= from[w - words - 1] >> (64 - bits);
        into[w] |= moved;
    }
    int d = distance - 1;
    into[d / 64] |= uint64_t{1} << (d % 64);
}

// The buffers the plan's actions write, as the slots hold them while the plan is decoded:
// which action last wrote each slot's buffer (-1: the caller's buffer, or none), which action's
// output it is (the same, unless actions rendered over it in place) and the actions within the
// window that read it since it was last written; and each action's ancestors.
struct Decoding {
    std::array<int, SLOT_COUNT> producer;
    std::array<int, SLOT_COUNT> owner;
    std::array<std::vector<int>, SLOT_COUNT> readers;
    std::vector<Ancestry> ancestors;
};

// Whether action a, before k, is done when k starts: an ancestor of k, or an action beyond the
// window.
bool done_before(const Decoding& decoding, int k, int a) {
    int d = k - 1 - a;
    if (d >= PLAN_WINDOW) return true;
    return decoding.ancestors[k][d / 64] >> (d % 64) & 1;
}

// Adds k to the readers of slot s; readers beyond k's window are dropped, since every action
// from k on starts after them.
void reader_add(Decoding& decoding, int s, int k) {
    std::vector<int>& readers = decoding.readers[s];
    auto recent = std::lower_bound(readers.begin(), readers.end(), k - PLAN_WINDOW);
    readers.erase(readers.begin(), recent);
    readers.push_back(k);
}

// Action k puts a new buffer into slot s, or empties it (`renders` false), or renders over the
// buffer there (`in_place`). A buffer that leaves the slot, if an action of the plan wrote it,
// is free once its last writer and the ones that read it since are done (earlier writers and
// readers come before that writer).
void slot_replace(Decoding& decoding, int s, int k, bool renders, bool in_place, SlotStore& store,
                  const RenderPlan& plan) {
    int owner = decoding.owner[s];
    if (owner >= 0 && !in_place) {
        std::vector<int> free_after = std::move(decoding.readers[s]);
        free_after.push_back(decoding.producer[s]);
        const PlannedAction& old = plan.actions[owner];
        slot_store_give_back(store, old.output, old.length, std::move(free_after));
    }
    decoding.producer[s] = renders ? k : -1;
    if (!in_place) decoding.owner[s] = renders ? k : -1;
    decoding.readers[s].clear();
}

// Whether action k can render over its target's buffer: its op allows it, the buffer is an
// earlier action's output, and every action that read the buffer since it was written is among
// those k waits for (the last writer is, since k reads the target).
bool renders_in_place(const ActionFrame& decoded, const Decoding& decoding, int k) {
    int s = decoded.target;
    if (!action_renders_in_place(decoded) || decoding.owner[s] < 0) return false;
    return std::all_of(decoding.readers[s].begin(), decoding.readers[s].end(),
                       [&](int a) { return a == k || done_before(decoding, k, a); });
}

// Keeps action k's record and takes its output, and sets what it waits for and where its
// delay position starts; throws std::bad_alloc when there is no memory for them. The action
// renders over its target's buffer where renders_in_place allows; else its output may lie in a
// buffer that earlier actions left, if all of them are done before it starts. Either way it
// adds nothing to what k waits for, and the threads keep their freedom.
void plan_render(RenderPlan& plan, int k, const ActionFrame& decoded, Decoding& decoding,
                 int last_rendered, int32_t delay_pos, SlotStore& outputs, PlanMemory memory) {
    PlannedAction& action = plan.actions[k];
    SlotSet reads = action_reads(decoded);
    for (int s = 1; s < SLOT_COUNT; s++) {
        if (!(reads >> s & 1)) continue;
        if (decoding.producer[s] >= 0) action.needs.push_back(decoding.producer[s]);
        reader_add(decoding, s, k);
    }
    OpDescription op = op_describe(decoded.op_byte);
    action.uses_delay_lines = op.uses_delay_lines;
    if (!op.operation) {
        action.out_from = last_rendered;
        if (last_rendered >= 0) action.needs.push_back(last_rendered);
    }
    for (int need : action.needs)
        ancestry_add(decoding.ancestors[k], decoding.ancestors[need], k - need);
    // The decoder's bytes, padding and all: render_program_again compares records as bytes.
    action.record = record_book_keep(plan.records, decoded);
    if (!action.record) throw std::bad_alloc();
    action.length = decoded.out_length;
    action.op_byte = decoded.op_byte;
    action.delay_pos = delay_pos;
    if (memory == PlanMemory::records) return;
    action.in_place = renders_in_place(decoded, decoding, k);
    if (action.in_place) {
        action.out = plan.actions[decoding.owner[decoded.target]].output.get();
    } else {
        action.output = slot_store_take(outputs, decoded.out_length, [&](const SpareBuffer& spare) {
            return std::all_of(spare.free_after.begin(), spare.free_after.end(),
                               [&](int a) { return done_before(decoding, k, a); });
        });
        action.out = action.output.get();
        if (!action.out) throw std::bad_alloc();
    }
}

// An action that renders nothing leaves its target empty and waits for nothing.
void plan_clear(PlannedAction& action) {
    action.effect = ActionEffect::clear;
    action.length = 0;
}

} // namespace

RenderPlan render_plan_make(const RenderProgram& program, const RenderSlots& slots,
                            const ActionFrame* start, PlanMemory memory) {
    RenderPlan plan;
    plan.actions.resize(std::max(program.action_count, 0));
    // Every action is decoded in one record, which the actions' parameters, curves and decode
    // steps change in turn and whose view follows the slots as the actions leave them.
    auto decoder = start ? std::make_unique<ActionFrame>(*start)
                         : std::make_unique<ActionFrame>(); // value-initialized: all zero
    ActionFrame& frame = *decoder;
    frame.row = -1;
    frame.float_cursor = frame.byte_cursor = frame.int_cursor = 0;
    frame.synth.delay_pos = 0;
    tables_fill_bands(frame);
    frame.slots = slot_view(slots);
    Decoding decoding;
    decoding.producer.fill(-1);
    decoding.owner.fill(-1);
    decoding.ancestors.assign(plan.actions.size(), Ancestry{});
    int32_t delay_pos = 0;
    int last_rendered = -1; // the action that last rendered samples, and so left `out`
    SlotStore outputs;

    for (frame.action = 0; frame.action < program.action_count; frame.action++) {
        int k = frame.action;
        PlannedAction& action = plan.actions[k];
        action.effect = action_decode(program, frame);
        action.target = frame.target;
        if (action.effect == ActionEffect::none) continue;
        if (action.effect == ActionEffect::render && frame.out_length == 0) plan_clear(action);
        if (action.effect == ActionEffect::render)
            plan_render(plan, k, frame, decoding, last_rendered, delay_pos, outputs, memory);
        int target = frame.target;
        if (action.effect == ActionEffect::clear) {
            frame.slots.samples[target] = nullptr;
            frame.slots.length[target] = 0;
            slot_replace(decoding, target, k, false, false, outputs, plan);
            continue;
        }
        delay_pos = static_cast<int32_t>((static_cast<int64_t>(delay_pos) + action.length) %
                                         DELAY_LINE_LENGTH);
        last_rendered = k;
        plan.last_render = k;
        frame.slots.samples[target] = action.out;
        frame.slots.length[target] = action.length;
        slot_replace(decoding, target, k, true, action.in_place, outputs, plan);
    }
    add_chain_costs(plan);
    if (start) {
        plan.decoded = std::move(decoder);
        if (plan.last_render >= 0) plan.last_rendered = std::make_unique<ActionFrame>();
    }
    return plan;
}

void render_plan_record(const RenderPlan& plan, int k, ActionFrame& into) {
    const PlannedAction& action = plan.actions[k];
    record_book_read(action.record, into);
    into.synth.delay_pos = action.delay_pos;
}
