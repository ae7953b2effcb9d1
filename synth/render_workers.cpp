// Render a plan's actions on the calling thread and any helping threads: each thread takes the
// ready action with the longest chain of work after it and renders it in its own working
// record, read from the action's (and, for the delay effects, in the run's one set of delay
// lines); the calling thread
// also moves the finished results into the slot table in order. Alone, it renders every action
// and moves each result in as soon as the actions before it are in.
#include "synth/render_workers.h"

#include "synth/render_memory.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

// Helping threads, but for a build without threads (WebAssembly without them) and a build for
// size (KORVEX_RENDER_ONE_THREAD), which render on the calling thread alone and so carry no
// thread code at all.
#if (defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)) ||                              \
    defined(KORVEX_RENDER_ONE_THREAD)
#define RENDER_HELPERS 0
#else
#define RENDER_HELPERS 1
#endif

namespace {

#if RENDER_HELPERS
using WorkshopMutex = std::mutex;
using WorkshopSignal = std::condition_variable;
#else
// Alone, the calling thread never waits for another: a lock and a signal that do nothing.
struct WorkshopMutex {
    void lock() {}
    void unlock() {}
};
struct WorkshopSignal {
    void notify_all() {}
    void wait(std::unique_lock<WorkshopMutex>&) {}
};
#endif
using WorkshopLock = std::unique_lock<WorkshopMutex>;

enum class Stage : uint8_t { waiting, running, done };

// What the threads of one run share; all but `plan` and `delay_memory` only under `mutex`.
struct Workshop {
    explicit Workshop(RenderPlan& p) : plan(p) {}
    RenderPlan& plan;
    WorkshopMutex mutex;
    WorkshopSignal changed;
    std::vector<Stage> stage;
    int waiting = 0;     // actions not taken yet
    int done_before = 0; // every action before this one is done
    // The run's one set of delay lines, lent to one action at a time: a second set would add
    // some 6 MB to the run for the few milliseconds two such actions might overlap.
    DelayMemory delay_memory;
    bool delay_lines_lent = false;
    bool alone = false; // no helping thread: the calling thread renders in action order
};

bool ready(const Workshop& shop, int k) {
    if (shop.stage[k] != Stage::waiting) return false;
    if (k - shop.done_before > PLAN_WINDOW) return false;
    const PlannedAction& action = shop.plan.actions[k];
    if (shop.delay_lines_lent && action.uses_delay_lines) return false;
    for (int need : action.needs) {
        if (shop.stage[need] != Stage::done) return false;
    }
    return true;
}

// The ready action with the longest chain after it (the first of equals), or -1; only actions
// within the window after the first one not done can be ready. A thread alone takes the first:
// its output is then read while it is still in the cache, and the progress is told as the
// actions render.
int pick(const Workshop& shop) {
    int best = -1;
    int end = std::min(static_cast<int>(shop.stage.size()), shop.done_before + PLAN_WINDOW + 1);
    for (int k = shop.done_before; k < end; k++) {
        if (!ready(shop, k)) continue;
        if (shop.alone) return k;
        if (best < 0 || shop.plan.actions[k].chain_cost > shop.plan.actions[best].chain_cost)
            best = k;
    }
    return best;
}

// Renders action k in a thread's working record `frame`: everything it reads is done, and its
// buffer is its own; so are the delay lines, when it is lent them (`memory` not null). The
// last render action's record is kept when the plan keeps one.
void render(RenderPlan& plan, int k, DelayMemory* memory, ActionFrame& frame) {
    PlannedAction& action = plan.actions[k];
    render_plan_record(plan, k, frame);
    if (action.out_from >= 0) frame.out = plan.actions[action.out_from].last_out;
    if (memory) delay_memory_lend(*memory, frame.synth);
    action_reset(frame);
    action_render(frame, action.out);
    if (memory) delay_memory_return(*memory, frame.synth);
    action.last_out = frame.out;
    if (plan.last_rendered && k == plan.last_render) *plan.last_rendered = frame;
}

// Takes a ready action and renders it in `frame`, the lock released meanwhile; false when none
// is ready.
bool render_next(Workshop& shop, WorkshopLock& lock, ActionFrame& frame) {
    int k = pick(shop);
    if (k < 0) return false;
    shop.stage[k] = Stage::running;
    shop.waiting--;
    bool lend = shop.plan.actions[k].uses_delay_lines;
    if (lend) shop.delay_lines_lent = true;
    lock.unlock();
    render(shop.plan, k, lend ? &shop.delay_memory : nullptr, frame);
    lock.lock();
    shop.stage[k] = Stage::done;
    while (shop.done_before < static_cast<int>(shop.stage.size()) &&
           shop.stage[shop.done_before] == Stage::done)
        shop.done_before++;
    if (lend) shop.delay_lines_lent = false;
    shop.changed.notify_all();
    return true;
}

#if RENDER_HELPERS
// A helping thread: renders until every action is taken.
void help(Workshop& shop, ActionFrame& frame) {
    WorkshopLock lock(shop.mutex);
    while (shop.waiting > 0) {
        if (!render_next(shop, lock, frame)) shop.changed.wait(lock);
    }
}
#endif

// Puts an action's result into the table. The buffer it replaces is no longer read: its
// readers come before the action and are done.
void commit(PlannedAction& action, RenderSlots& slots) {
    int target = action.target;
    switch (action.effect) {
    case ActionEffect::none:
        return;
    case ActionEffect::clear:
        slots.samples[target] = SlotSamples();
        slots.length[target] = 0;
        return;
    case ActionEffect::render:
        // An action that rendered in place leaves its samples in the buffer that the slot
        // already holds.
        if (!action.in_place) slots.samples[target] = std::move(action.output);
        slots.length[target] = action.length;
        return;
    }
}

// The calling thread: moves each finished result into the table in order and announces the
// next action, and renders while the next result is not done.
void lead(Workshop& shop, RenderSlots& slots, RenderProgress progress, void* user,
          ActionFrame& frame) {
    int count = static_cast<int>(shop.stage.size());
    if (count > 0 && progress) progress(0, user);
    int committed = 0;
    WorkshopLock lock(shop.mutex);
    while (committed < count) {
        if (shop.stage[committed] == Stage::done) {
            lock.unlock();
            commit(shop.plan.actions[committed], slots);
            committed++;
            if (committed < count && progress) progress(committed, user);
            lock.lock();
        } else if (!render_next(shop, lock, frame)) {
            shop.changed.wait(lock);
        }
    }
}

} // namespace

bool render_threads_exist() {
    return RENDER_HELPERS != 0;
}

int render_threads_useful() {
#if RENDER_HELPERS
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u,
                                       static_cast<unsigned>(RENDER_THREADS_MAX)));
#else
    return 1;
#endif
}

void render_workers_run(RenderPlan& plan, RenderSlots& slots, int threads, RenderProgress progress,
                        void* user) {
    Workshop shop(plan);
    for (const PlannedAction& action : plan.actions) {
        bool renders = action.effect == ActionEffect::render;
        shop.stage.push_back(renders ? Stage::waiting : Stage::done);
        shop.waiting += renders;
    }
    int helpers = render_threads_exist() ? std::clamp(threads, 1, RENDER_THREADS_MAX) - 1 : 0;
    helpers = std::min(helpers, shop.waiting - 1); // the calling thread renders one of them
    // Made here, so that a failure to get them is the caller's; only for a program that has
    // actions using them (11 MB, clear, for every run would cost more than a small program).
    bool delays_used = std::any_of(plan.actions.begin(), plan.actions.end(),
                                   [](const PlannedAction& a) { return a.uses_delay_lines; });
    if (delays_used) shop.delay_memory = delay_memory_make();
    // A working record for each thread, made here for the same reason.
    std::vector<std::unique_ptr<ActionFrame>> frames;
    for (int i = 0; i <= std::max(helpers, 0); i++)
        frames.push_back(std::make_unique<ActionFrame>());
#if RENDER_HELPERS
    std::vector<std::thread> team;
    for (int i = 0; i < helpers; i++) {
        try {
            team.emplace_back(help, std::ref(shop), std::ref(*frames[i + 1]));
        } catch (const std::system_error&) {
            break; // the threads started so far, or the calling thread alone, do the work
        }
    }
    if (team.empty()) shop.alone = true; // written with no helper there to read it
    try {
        lead(shop, slots, progress, user, *frames[0]);
    } catch (...) {
        // Only the progress callback can throw; the helpers render what is left on their own.
        for (std::thread& thread : team)
            thread.join();
        throw;
    }
    for (std::thread& thread : team)
        thread.join();
#else
    (void)helpers;
    shop.alone = true;
    lead(shop, slots, progress, user, *frames[0]);
#endif
}
