// The decoding of a whole render program ahead of its rendering: records, buffers, the delay
// positions and what each action waits for.
#include "synth/render_plan.h"

#include "synth/generators/synth_state.h"
#include "synth/op_table.h"
#include "synth/precomputed_tables.h"
#include "synth/render_memory.h"

#include <algorithm>
#include <array>
#include <new>
#include <type_traits>

namespace {

// Records are copied into the block and dropped with it, never destroyed one by one.
static_assert(std::is_trivially_copyable_v<ActionFrame>);
static_assert(std::is_trivially_destructible_v<ActionFrame>);

// Decodes every action in one record, as the one-thread run's record would be before it renders
// anything, keeping the slot lengths as each action leaves them. `visit(k, effect, frame,
// producer)` sees each decoded action with the slot table as it finds it (`producer[s]`: the
// action whose output slot s then holds, or -1), and returns the buffer of a render action.
template <typename Visit>
void decode_all(const RenderProgram& program, const RenderSlots& slots, Visit visit) {
    auto record = std::make_unique<ActionFrame>(); // value-initialized, as the one-thread run's
    ActionFrame& frame = *record;
    frame.row = -1;
    tables_fill_bands(frame);
    frame.slots = slot_view(slots);
    std::array<int, SLOT_COUNT> producer;
    producer.fill(-1);
    for (int k = 0; k < program.action_count; k++) {
        frame.action = k;
        ActionEffect effect = action_decode(program, frame);
        if (effect == ActionEffect::render && frame.out_length == 0) effect = ActionEffect::clear;
        const double* out = visit(k, effect, frame, producer);
        if (effect == ActionEffect::none) continue;
        bool renders = effect == ActionEffect::render;
        frame.slots.samples[frame.target] = renders ? out : nullptr;
        frame.slots.length[frame.target] = renders ? frame.out_length : 0;
        producer[frame.target] = renders ? k : -1;
    }
}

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

} // namespace

RenderPlan render_plan_make(const RenderProgram& program, const RenderSlots& slots) {
    RenderPlan plan;
    plan.actions.resize(std::max(program.action_count, 0));

    // A first pass finds the lengths, which size the block.
    size_t records = 0;
    size_t samples = 0;
    decode_all(program, slots,
               [&](int, ActionEffect effect, const ActionFrame& frame,
                   const std::array<int, SLOT_COUNT>&) -> const double* {
                   if (effect == ActionEffect::render) {
                       records++;
                       samples += line_rounded(frame.out_length);
                   }
                   return nullptr;
               });
    plan.memory = memory_block_make(records * sizeof(ActionFrame) + samples * sizeof(double));
    if (!plan.memory) return plan;

    auto* next_record = static_cast<ActionFrame*>(plan.memory.get());
    auto* next_samples = reinterpret_cast<double*>(next_record + records);
    int32_t delay_pos = 0;
    int last_rendered = -1; // the action that last rendered samples, and so left `out`
    decode_all(program, slots,
               [&](int k, ActionEffect effect, const ActionFrame& frame,
                   const std::array<int, SLOT_COUNT>& producer) -> const double* {
                   PlannedAction& action = plan.actions[k];
                   action.effect = effect;
                   action.target = frame.target;
                   if (effect != ActionEffect::render) return nullptr;
                   action.length = frame.out_length;
                   action.samples = next_samples;
                   next_samples += line_rounded(action.length);
                   SlotSet reads = action_reads(frame);
                   for (int s = 1; s < SLOT_COUNT; s++) {
                       if ((reads >> s & 1) && producer[s] >= 0) action.needs.push_back(producer[s]);
                   }
                   if (!op_describe(frame.op_byte).operation) {
                       action.out_from = last_rendered;
                       if (last_rendered >= 0) action.needs.push_back(last_rendered);
                   }
                   action.frame = new (next_record++) ActionFrame(frame);
                   action.frame->synth.delay_pos = delay_pos;
                   delay_pos = static_cast<int32_t>(
                       (static_cast<int64_t>(delay_pos) + action.length) % DELAY_LINE_LENGTH);
                   last_rendered = k;
                   return action.samples;
               });
    add_chain_costs(plan);
    return plan;
}
