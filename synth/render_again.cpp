// A program rendered again: the plan render_plan_make decodes, with records alone, filtered
// through the memo: each action's starting point compared with the one the memo kept, and only
// the actions whose starting point or inputs differ rendered, in order, on the calling thread.
#include "synth/render_again.h"

#include "synth/action_frame.h"
#include "synth/op_table.h"
#include "synth/render_action.h"
#include "synth/render_plan.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <utility>

namespace {

// The decoded record as bytes, without what its rendering does not read: the action's number,
// the view's buffers (their contents are compared through the results read), the lengths of
// slots it does not read, the delay lines (a decoded record never holds them) and, for an op
// that uses none, the delay position. Equal bytes and equal inputs render equal samples.
std::vector<unsigned char> start_bytes(const ActionFrame& decoded, SlotSet reads) {
    std::vector<unsigned char> bytes(sizeof(ActionFrame));
    std::memcpy(bytes.data(), &decoded, sizeof decoded);
    auto* copy = reinterpret_cast<ActionFrame*>(bytes.data());
    copy->action = 0;
    copy->slots.samples.fill(nullptr);
    for (int s = 0; s < SLOT_COUNT; s++) {
        if (!(reads >> s & 1)) copy->slots.length[s] = 0;
    }
    std::fill(std::begin(copy->synth.delay_lines), std::end(copy->synth.delay_lines), nullptr);
    if (!op_describe(decoded.op_byte).uses_delay_lines) copy->synth.delay_pos = 0;
    return bytes;
}

// FNV-1a over the bytes: kept actions are looked up by it before their bytes are compared.
uint64_t bytes_hash(const std::vector<unsigned char>& bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char byte : bytes)
        hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

// What an action starts from in this run, as a kept action without its result.
KeptAction starting_point(const ActionFrame& decoded, const std::array<uint64_t, SLOT_COUNT>& held,
                          double repeated_out) {
    KeptAction action;
    SlotSet reads = action_reads(decoded);
    action.start = start_bytes(decoded, reads);
    action.start_hash = bytes_hash(action.start);
    for (int s = 1; s < SLOT_COUNT; s++) {
        if (reads >> s & 1) action.read_results.push_back(held[s]);
    }
    action.repeated_out = repeated_out;
    return action;
}

bool starts_alike(const KeptAction& now, const KeptAction& before) {
    // The repeated value is compared as bits: a NaN repeated is the same start.
    return now.start_hash == before.start_hash && now.start == before.start &&
           now.read_results == before.read_results &&
           std::memcmp(&now.repeated_out, &before.repeated_out, sizeof(double)) == 0;
}

// Renders a planned action, in its record `frame`, into a new buffer, as a full run's worker
// does.
void render_anew(KeptAction& action, const PlannedAction& planned, ActionFrame& frame,
                 RenderMemo& memo) {
    if (planned.out_from >= 0) frame.out = action.repeated_out;
    action.output =
        std::shared_ptr<double>(new double[planned.length], std::default_delete<double[]>());
    bool lend = planned.uses_delay_lines;
    if (lend && memo.delay_memory.lines == nullptr) memo.delay_memory = delay_memory_make();
    if (lend) delay_memory_lend(memo.delay_memory, frame.synth);
    action_reset(frame);
    action_render(frame, action.output.get());
    if (lend) delay_memory_return(memo.delay_memory, frame.synth);
    action.length = planned.length;
    action.last_out = frame.out;
    action.result = memo.next_result++;
}

// The memo's kept actions with a result, by the hash of their start.
using KeptByHash = std::unordered_multimap<uint64_t, const KeptAction*>;

// The kept action that started as `now` does: the one at the same number first, else any (an
// action inserted or removed before it moves it), the first in action order; null for none.
const KeptAction* kept_alike(const RenderMemo& memo, const KeptByHash& by_hash,
                             const KeptAction& now, int k) {
    int count = static_cast<int>(memo.actions.size());
    if (k < count && memo.actions[k].result != 0 && starts_alike(now, memo.actions[k]))
        return &memo.actions[k];
    const KeptAction* found = nullptr;
    auto [first, last] = by_hash.equal_range(now.start_hash);
    for (auto it = first; it != last; ++it) {
        if ((!found || it->second < found) && starts_alike(now, *it->second)) found = it->second;
    }
    return found;
}

// A sound rendered anew that comes out as the kept one at its number did (a change that made
// no difference, to its samples or the value it leaves) keeps that one's result: the actions
// that read it need not render again.
void keep_if_alike(KeptAction& action, const RenderMemo& memo, int k) {
    if (k >= static_cast<int>(memo.actions.size())) return;
    const KeptAction& before = memo.actions[k];
    if (before.result == 0 || before.length != action.length ||
        std::memcmp(&before.last_out, &action.last_out, sizeof(double)) != 0 ||
        std::memcmp(before.output.get(), action.output.get(),
                    static_cast<size_t>(action.length) * sizeof(double)) != 0)
        return;
    action.output = before.output;
    action.result = before.result;
}

int run(const RenderProgram& program, RenderMemo& memo, RenderSlots& slots, RenderProgress progress,
        void* user) {
    RenderSlots empty;
    RenderPlan plan = render_plan_make(program, empty, nullptr, PlanMemory::records);
    auto working = std::make_unique<ActionFrame>(); // each render action's record in turn
    KeptByHash by_hash;
    for (const KeptAction& before : memo.actions) {
        if (before.result != 0) by_hash.emplace(before.start_hash, &before);
    }
    std::vector<KeptAction> kept;
    kept.reserve(plan.actions.size());
    std::array<uint64_t, SLOT_COUNT> held{};
    std::array<std::shared_ptr<double>, SLOT_COUNT> buffers;
    std::array<int32_t, SLOT_COUNT> lengths{};
    int rendered = 0;

    for (size_t k = 0; k < plan.actions.size(); k++) {
        PlannedAction& planned = plan.actions[k];
        int target = planned.target;
        if (planned.effect == ActionEffect::none) {
            kept.emplace_back();
            continue;
        }
        if (planned.effect == ActionEffect::clear) {
            kept.emplace_back();
            held[target] = 0;
            buffers[target] = nullptr;
            lengths[target] = 0;
            continue;
        }
        // The record's view shows the kept results the actions before it leave. An op byte
        // without an operation repeats the value the last rendered action left.
        ActionFrame& frame = *working;
        render_plan_record(plan, static_cast<int>(k), frame);
        for (int s = 0; s < SLOT_COUNT; s++)
            frame.slots.samples[s] = buffers[s].get();
        double repeated = planned.out_from >= 0 ? kept[planned.out_from].last_out : 0.0;
        KeptAction action = starting_point(frame, held, repeated);
        const KeptAction* before = kept_alike(memo, by_hash, action, static_cast<int>(k));
        if (before) {
            action = *before;
        } else {
            render_anew(action, planned, frame, memo);
            rendered++;
            if (progress) progress(static_cast<int>(k), user);
            keep_if_alike(action, memo, static_cast<int>(k));
        }
        held[target] = action.result;
        buffers[target] = action.output;
        lengths[target] = action.length;
        kept.push_back(std::move(action));
    }

    memo.changed = 0;
    for (int s = 1; s < SLOT_COUNT; s++) {
        if (held[s] != memo.slot_results[s]) memo.changed |= SlotSet{1} << s;
        slots.length[s] = held[s] != 0 ? lengths[s] : 0;
        // The slot shares the kept buffer: both hold it until the last of them lets go.
        slots.samples[s] =
            buffers[s] ? SlotSamples(buffers[s].get(), SlotMemory(buffers[s])) : SlotSamples();
    }
    slots.samples[SCRATCH_SLOT] = SlotSamples();
    slots.length[SCRATCH_SLOT] = 0;
    memo.slot_results = held;
    memo.actions = std::move(kept);
    return rendered;
}

} // namespace

int render_program_again(const RenderProgram& program, RenderMemo& memo, RenderSlots& slots,
                         RenderProgress progress, void* user) {
    try {
        return run(program, memo, slots, progress, user);
    } catch (const std::bad_alloc&) {
        memo.actions.clear();
        memo.slot_results = {};
        throw;
    }
}
