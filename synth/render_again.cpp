// A program rendered again: decoded action by action as render_plan_make decodes it, each
// action's starting point compared with the one the memo kept, and only the actions whose
// starting point or inputs differ rendered, in order, on the calling thread.
#include "synth/render_again.h"

#include "synth/action_frame.h"
#include "synth/op_table.h"
#include "synth/precomputed_tables.h"
#include "synth/render_action.h"

#include <algorithm>
#include <cstring>
#include <new>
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

// Renders a decoded action into a new buffer of its own, in a record of its own (the decoder's
// record goes on to the next action unchanged), as a full run's worker does.
void render_anew(KeptAction& action, const ActionFrame& decoded, int32_t delay_pos, bool repeats,
                 RenderMemo& memo) {
    auto frame = std::make_unique<ActionFrame>(decoded);
    frame->synth.delay_pos = delay_pos;
    if (repeats) frame->out = action.repeated_out;
    action.output =
        std::shared_ptr<double>(new double[decoded.out_length], std::default_delete<double[]>());
    bool lend = op_describe(decoded.op_byte).uses_delay_lines;
    if (lend && memo.delay_memory.lines == nullptr) memo.delay_memory = delay_memory_make();
    if (lend) delay_memory_lend(memo.delay_memory, frame->synth);
    action_reset(*frame);
    action_render(*frame, action.output.get());
    if (lend) delay_memory_return(memo.delay_memory, frame->synth);
    action.length = decoded.out_length;
    action.last_out = frame->out;
    action.result = memo.next_result++;
}

// The kept action that started as `now` does: the one at the same number first, else any (an
// action inserted or removed before it moves it); null for none.
const KeptAction* kept_alike(const RenderMemo& memo, const KeptAction& now, int k) {
    int count = static_cast<int>(memo.actions.size());
    if (k < count && memo.actions[k].result != 0 && starts_alike(now, memo.actions[k]))
        return &memo.actions[k];
    for (const KeptAction& before : memo.actions) {
        if (before.result != 0 && starts_alike(now, before)) return &before;
    }
    return nullptr;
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
    std::vector<KeptAction> kept;
    kept.reserve(std::max(program.action_count, 0));
    std::array<uint64_t, SLOT_COUNT> held{};
    std::array<std::shared_ptr<double>, SLOT_COUNT> buffers;
    // The decoding as render_plan_make does it, in one value-initialized record.
    auto decoder = std::make_unique<ActionFrame>();
    ActionFrame& frame = *decoder;
    frame.row = -1;
    tables_fill_bands(frame);
    RenderSlots empty;
    frame.slots = slot_view(empty);
    int32_t delay_pos = 0;
    double last_out = 0.0; // the output value the last rendered action left
    bool rendered_any = false;
    int rendered = 0;

    for (frame.action = 0; frame.action < program.action_count; frame.action++) {
        int k = frame.action;
        ActionEffect effect = action_decode(program, frame);
        if (effect == ActionEffect::render && frame.out_length == 0) effect = ActionEffect::clear;
        if (effect == ActionEffect::none) {
            kept.emplace_back();
            continue;
        }
        int target = frame.target;
        if (effect == ActionEffect::clear) {
            kept.emplace_back();
            held[target] = 0;
            buffers[target] = nullptr;
            frame.slots.samples[target] = nullptr;
            frame.slots.length[target] = 0;
            continue;
        }
        // An op byte without an operation repeats the value the last rendered action left.
        bool repeats = op_describe(frame.op_byte).operation == nullptr && rendered_any;
        frame.synth.delay_pos = delay_pos;
        KeptAction action = starting_point(frame, held, repeats ? last_out : 0.0);
        frame.synth.delay_pos = 0;
        const KeptAction* before = kept_alike(memo, action, k);
        if (before) {
            action = *before;
        } else {
            render_anew(action, frame, delay_pos, repeats, memo);
            rendered++;
            if (progress) progress(k, user);
            keep_if_alike(action, memo, k);
        }
        delay_pos = static_cast<int32_t>((static_cast<int64_t>(delay_pos) + action.length) %
                                         DELAY_LINE_LENGTH);
        last_out = action.last_out;
        rendered_any = true;
        held[target] = action.result;
        buffers[target] = action.output;
        frame.slots.samples[target] = action.output.get();
        frame.slots.length[target] = action.length;
        kept.push_back(std::move(action));
    }

    memo.changed = 0;
    for (int s = 1; s < SLOT_COUNT; s++) {
        if (held[s] != memo.slot_results[s]) memo.changed |= SlotSet{1} << s;
        slots.length[s] = held[s] != 0 ? frame.slots.length[s] : 0;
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
