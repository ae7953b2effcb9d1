// The ending signals on POSIX: every signal whose usual action ends the program. While a file
// is written under a temporary name, a handler removes it and then hands the signal to what
// was there before (the usual action, or the caller's own handler). A signal the caller set to
// be ignored stays ignored (nohup, a background job in a script).
#include "platform/ending_signals.h"

#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace {

// Signals sent to the program (by a person, another program, a limit or the system): held
// between hold and release. SIGTRAP among them: sent, it ends the program like the others (a
// debugger tracing the program takes its own traps before any handler sees them).
constexpr int SENT_SIGNALS[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2,
    SIGXCPU,   SIGXFSZ, SIGVTALRM, SIGPROF, SIGABRT, SIGSYS,  SIGTRAP,
#ifdef SIGIO
    SIGIO,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// Signals the program's own faults raise: handled too, but never held, since a held fault ends
// the program at once.
constexpr int FAULT_SIGNALS[] = {SIGILL, SIGBUS, SIGFPE, SIGSEGV};

bool is_fault_signal(int signal_number) {
    for (int fault : FAULT_SIGNALS)
        if (fault == signal_number) return true;
    return false;
}

// Async-signal-safe: fixed buffers, written only while no handler of ours is installed or with
// the signals held.
char file_to_remove[4096];
struct sigaction previous[NSIG];
bool installed[NSIG];
sigset_t held_mask;

template <typename Visit> void each_ending_signal(Visit visit) {
    for (int signal_number : SENT_SIGNALS)
        visit(signal_number);
    for (int signal_number : FAULT_SIGNALS)
        visit(signal_number);
#ifdef SIGRTMIN
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; signal_number++)
        visit(signal_number);
#endif
}

void remove_file_and_pass_on(int signal_number, siginfo_t* info, void*) {
    if (file_to_remove[0] != '\0') unlink(file_to_remove);
    file_to_remove[0] = '\0';
    sigaction(signal_number, &previous[signal_number], nullptr);
    installed[signal_number] = false;
    // A fault comes back by itself when the faulting instruction runs again, with its own
    // details for whoever handles it; any other signal is sent again. It waits until this
    // handler returns, and then meets the previous action.
    bool fault = is_fault_signal(signal_number) && info != nullptr && info->si_code > 0;
    if (!fault) raise(signal_number);
}

void install(int signal_number) {
    if (installed[signal_number]) return;
    struct sigaction current;
    if (sigaction(signal_number, nullptr, &current) != 0) return;
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) return;
    struct sigaction handler {};
    handler.sa_sigaction = remove_file_and_pass_on;
    handler.sa_flags = SA_SIGINFO;
    // One ending at a time: another signal waits until the file is gone.
    sigfillset(&handler.sa_mask);
    previous[signal_number] = current;
    installed[signal_number] = sigaction(signal_number, &handler, nullptr) == 0;
}

void restore(int signal_number) {
    if (!installed[signal_number]) return;
    sigaction(signal_number, &previous[signal_number], nullptr);
    installed[signal_number] = false;
}

} // namespace

void ending_signals_hold() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal_number : SENT_SIGNALS)
        sigaddset(&ending, signal_number);
#ifdef SIGRTMIN
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; signal_number++)
        sigaddset(&ending, signal_number);
#endif
    sigprocmask(SIG_BLOCK, &ending, &held_mask);
}

void ending_signals_release() {
    sigprocmask(SIG_SETMASK, &held_mask, nullptr);
}

void ending_signals_remove_file(const std::string& path) {
    // A name too long for the buffer is not cut to another file's name: it is left alone.
    if (path.size() >= sizeof file_to_remove) return;
    std::memcpy(file_to_remove, path.c_str(), path.size() + 1);
    each_ending_signal(install);
}

void ending_signals_forget_file() {
    file_to_remove[0] = '\0';
    each_ending_signal(restore);
}
