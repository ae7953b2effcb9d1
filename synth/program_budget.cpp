// Checking a render program against its budget, action by action, as a run would decode it.
#include "synth/program_budget.h"

#include "synth/action_frame.h"
#include "synth/render_action.h"

#include <array>
#include <cstdio>
#include <memory>

namespace {

// The text is cut at 63 characters, far more than these formats give.
std::string figure(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string samples_in_words(int64_t samples) {
    return std::to_string(samples) + " samples (" +
           figure("%.1f", static_cast<double>(samples) / SYNTH_RATE / 60.0) + " minutes of sound)";
}

// Records the excess and returns false, so a check can end with return past(...).
bool past(BudgetExcess& excess, int action, std::string reason) {
    excess.action = action;
    excess.reason = std::move(reason);
    return false;
}

} // namespace

bool program_budget_check(const RenderProgram& program, BudgetExcess& excess) {
    // Row -1 as a run starts, with every slot's length 0.
    auto frame = std::make_unique<ActionFrame>(); // value-initialized: all zero, as a run's
    frame->row = -1;
    // The samples each slot holds now, and their sum, kept in step.
    std::array<int64_t, SLOT_COUNT> held{};
    int64_t held_total = 0;
    int64_t rendered = 0;
    for (int k = 0; k < program.action_count; k++) {
        // Tested before decoding, so exactly PROGRAM_ACTIONS_MAX actions pass and the next one is
        // the excess.
        if (k == PROGRAM_ACTIONS_MAX)
            return past(excess, k,
                        "a program has at most " + std::to_string(PROGRAM_ACTIONS_MAX) +
                            " actions");
        frame->action = k;
        ActionEffect effect = action_decode(program, *frame);
        int target = frame->target;
        // Such an action renders nothing and frees nothing.
        if (effect == ActionEffect::none) continue;
        // A clear frees its target's samples and sets its length to 0 for the actions decoded
        // after it.
        if (effect == ActionEffect::clear) {
            held_total -= held[target];
            held[target] = 0;
            frame->slots.length[target] = 0;
            continue;
        }
        double wanted = action_length_wanted(*frame);
        // The wanted length is checked as a double before out_length is used, so any value below
        // MAX_SLOT_LENGTH + 1 passes.
        if (wanted >= MAX_SLOT_LENGTH + 1.0)
            return past(excess, k,
                        "the output would be " + figure("%.6g", wanted) +
                            " samples; an action renders at most " +
                            std::to_string(MAX_SLOT_LENGTH) + " samples (" +
                            figure("%.1f", static_cast<double>(MAX_SLOT_LENGTH) / SYNTH_RATE) +
                            " s)");
        int64_t length = frame->out_length;
        rendered += length;
        if (rendered > PROGRAM_SAMPLES_MAX)
            return past(excess, k,
                        "the actions up to here render " + samples_in_words(rendered) +
                            "; a program renders at most " + samples_in_words(PROGRAM_SAMPLES_MAX));
        // The new output is made beside the samples its target holds, which it then replaces.
        if (held_total + length > PROGRAM_HELD_MAX)
            return past(excess, k,
                        "the slots would hold " + samples_in_words(held_total + length) +
                            " at once; a program holds at most " +
                            samples_in_words(PROGRAM_HELD_MAX) + ", " +
                            std::to_string(PROGRAM_HELD_MAX * sizeof(double) >> 20) + " MB");
        // The old samples go once the new output exists: a target holding 1000 that gets 3000 is
        // checked at held_total + 3000, then held_total grows by 2000.
        held_total += length - held[target];
        held[target] = length;
        // Later actions decode against this length, as in a run.
        frame->slots.length[target] = static_cast<int32_t>(length);
    }
    return true;
}
