// The ending signals (SIGINT, SIGTERM, SIGHUP, SIGPIPE) on POSIX: a handler removes the file in
// progress and raises the signal again with its usual action.
#include "platform/ending_signals.h"

#include <unistd.h>

#include <csignal>
#include <cstring>

namespace {

constexpr int ENDING_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// Async-signal-safe: a fixed buffer and unlink.
char file_to_remove[4096];
sigset_t held_mask;

void remove_file_and_reraise(int signal_number) {
    if (file_to_remove[0] != '\0') unlink(file_to_remove);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

} // namespace

void ending_signals_hold() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal_number : ENDING_SIGNALS)
        sigaddset(&ending, signal_number);
    sigprocmask(SIG_BLOCK, &ending, &held_mask);
}

void ending_signals_release() {
    sigprocmask(SIG_SETMASK, &held_mask, nullptr);
}

void ending_signals_remove_file(const std::string& path) {
    // A name too long for the buffer is not cut to another file's name: it is left alone.
    if (path.size() >= sizeof file_to_remove) return;
    std::memcpy(file_to_remove, path.c_str(), path.size() + 1);
    for (int signal_number : ENDING_SIGNALS)
        std::signal(signal_number, remove_file_and_reraise);
}

void ending_signals_forget_file() {
    for (int signal_number : ENDING_SIGNALS)
        std::signal(signal_number, SIG_DFL);
    file_to_remove[0] = '\0';
}
