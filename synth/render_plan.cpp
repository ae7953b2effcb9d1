// The decoding of a whole render program ahead of its rendering: records, buffers, the delay
// positions and what each action waits for.
#include "synth/render_plan.h"

#include "synth/generators/synth_state.h"
#include "synth/op_table.h"
#include "synth/precomputed_tables.h"
#include "synth/render_memory.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace {

// Records live in sample memory, copied in and dropped with it, never destroyed one by one.
static_assert(std::is_trivially_copyable_v<ActionFrame>);
static_assert(std::is_trivially_destructible_v<ActionFrame>);
static_assert(alignof(ActionFrame) <= alignof(double));
constexpr int32_t RECORD_DOUBLES = (sizeof(ActionFrame) + sizeof(double) - 1) / sizeof(double);

// The chain costs, from the last action back: an action's own cost plus the longest chain
// among the actions that wait for it.
void add_chain_costs(RenderPlan& plan) {
    std::vector<double> after(plan.actions.size(), 0.0);
    for (size_t k = plan.actions.size(); k-- > 0;) {
        PlannedAction& action = plan.actions[k];
        if (action.effect != ActionEffect::render) continue;
        OpDescription op = op_describe(action.frame->op_byte);
        action.chain_cost = static_cast<double>(action.length) * op.cost + after[k];
        for (int need : action.needs)
            after[need] = std::max(after[need], action.chain_cost);
    }
}

// The buffers the plan's actions write, as the slots hold them while the plan is decoded:
// which action last wrote each slot's buffer (-1: the caller's buffer, or none), which action's
// output it is (the same, unless actions rendered over it in place) and the actions that read
// it since it was last written; and each action's ancestors, the actions it waits for directly
// or through others.
struct Decoding {
    std::array<int, SLOT_COUNT> producer;
    std::array<int, SLOT_COUNT> owner;
    std::array<std::vector<int>, SLOT_COUNT> readers;
    std::vector<std::vector<bool>> ancestors;
};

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
    const std::vector<bool>& ancestors = decoding.ancestors[k];
    return std::all_of(decoding.readers[s].begin(), decoding.readers[s].end(),
                       [&](int a) { return a == k || ancestors[a]; });
}

// Takes action k's record and output and sets what it waits for and where its delay position
// starts; false when there is no memory for them. The action renders over its target's buffer
// where renders_in_place allows; else its output may lie in a buffer that earlier actions
// left, if all of them are among k's ancestors. Either way it adds nothing to what k waits for,
// and the threads keep their freedom.
bool plan_render(RenderPlan& plan, int k, const ActionFrame& decoded, Decoding& decoding,
                 int last_rendered, int32_t delay_pos, SlotStore& outputs, PlanMemory memory) {
    PlannedAction& action = plan.actions[k];
    SlotSet reads = action_reads(decoded);
    for (int s = 1; s < SLOT_COUNT; s++) {
        if (!(reads >> s & 1)) continue;
        if (decoding.producer[s] >= 0) action.needs.push_back(decoding.producer[s]);
        decoding.readers[s].push_back(k);
    }
    OpDescription op = op_describe(decoded.op_byte);
    action.uses_delay_lines = op.uses_delay_lines;
    if (!op.operation) {
        action.out_from = last_rendered;
        if (last_rendered >= 0) action.needs.push_back(last_rendered);
    }
    std::vector<bool>& ancestors = decoding.ancestors[k];
    for (int need : action.needs) {
        const std::vector<bool>& further = decoding.ancestors[need];
        for (int a = 0; a < need; a++)
            ancestors[a] = ancestors[a] || further[a];
        ancestors[need] = true;
    }
    // From the heap, in small pages: the records are some 30 KB each, and a large page of
    // outputs would be touched for them alone.
    action.record = SlotSamples(new (std::nothrow) double[RECORD_DOUBLES]);
    if (!action.record) return false;
    action.length = decoded.out_length;
    // The decoder's bytes, padding and all: render_program_again compares records as bytes.
    action.frame = new (action.record.get()) ActionFrame;
    std::memcpy(static_cast<void*>(action.frame), &decoded, sizeof(ActionFrame));
    action.frame->synth.delay_pos = delay_pos;
    if (memory == PlanMemory::records) return true;
    action.in_place = renders_in_place(decoded, decoding, k);
    if (action.in_place) {
        action.out = plan.actions[decoding.owner[decoded.target]].output.get();
    } else {
        action.output = slot_store_take(outputs, decoded.out_length, [&](const SpareBuffer& spare) {
            return std::all_of(spare.free_after.begin(), spare.free_after.end(),
                               [&](int a) { return ancestors[a]; });
        });
        action.out = action.output.get();
        if (!action.out) return false;
    }
    return true;
}

// An action that renders nothing leaves its target empty and waits for nothing; a record taken
// for it goes back.
void plan_clear(PlannedAction& action) {
    action.effect = ActionEffect::clear;
    action.needs.clear();
    action.length = 0;
    action.record = SlotSamples();
    action.output = SlotSamples();
    action.frame = nullptr;
    action.out = nullptr;
    action.in_place = false;
    action.uses_delay_lines = false;
    action.out_from = -1;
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
    decoding.ancestors.assign(plan.actions.size(), std::vector<bool>(plan.actions.size()));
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
        if (action.effect == ActionEffect::render &&
            !plan_render(plan, k, frame, decoding, last_rendered, delay_pos, outputs, memory)) {
            plan_clear(action);
            plan.short_of_memory = true;
        }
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
        frame.slots.samples[target] = action.out;
        frame.slots.length[target] = action.length;
        slot_replace(decoding, target, k, true, action.in_place, outputs, plan);
    }
    add_chain_costs(plan);
    if (start) {
        plan.decoded = std::move(decoder);
        plan.keep_records = true;
    }
    return plan;
}
