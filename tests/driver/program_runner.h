// Runs the real korvex binary as a person would: under a pseudo-terminal or with pipes.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ProgramRun {
    std::string output; // everything the program wrote to its terminal or standard output
    std::string errors; // standard error (pipes only; under a terminal it is in output)
    int exit_code = -1; // -1 when the program did not exit by itself
    bool terminal_restored = false; // under a terminal: settings equal before and after
};

// The path of the korvex binary under test (the KORVEX_BINARY environment variable).
std::string korvex_binary();

// How long a NUL byte in typed keys waits before the bytes after it: as long as a key's bytes
// can be split over a slow link (ssh), and longer than a local terminal ever splits them.
constexpr int KEY_PAUSE_MS = 60;

// Runs the program under a pseudo-terminal with extra environment settings ("NAME=value").
// After each chunk of output, and every 50 ms while none comes, `respond` sees everything so
// far and returns bytes to type (empty for none); a NUL byte among them is a pause of
// KEY_PAUSE_MS instead. The run is killed after `timeout_seconds`.
ProgramRun run_in_terminal(const std::vector<std::string>& args,
                           const std::vector<std::string>& environment,
                           const std::function<std::string(const std::string&)>& respond,
                           double timeout_seconds);

// Runs the program under a pseudo-terminal with its standard output on a pipe, as in
// `korvex | head`: the pipe is closed once `close_after_bytes` have come through it. `output`
// holds what came through the pipe; the exit code is -1 when a signal ended the program.
ProgramRun run_in_terminal_into_pipe(const std::vector<std::string>& args,
                                     const std::vector<std::string>& environment,
                                     size_t close_after_bytes, double timeout_seconds);

// A run suspended as Ctrl-Z does and continued as `fg` does.
struct SuspendedRun {
    ProgramRun run;
    bool stopped = false;            // the program stopped on SIGTSTP
    bool cooked_while_stopped = false; // meanwhile the terminal had the shell's settings again
    bool raw_after_continue = false;   // after SIGCONT, keys came one at a time again
};

// Runs the program under a pseudo-terminal until `ready(output)` holds, sends it SIGTSTP,
// looks at the terminal while it is stopped, sends SIGCONT, and once its keys are raw again
// types `keys`; then waits for it to end.
SuspendedRun run_suspended_and_continued(const std::vector<std::string>& args,
                                         const std::vector<std::string>& environment,
                                         const std::function<bool(const std::string&)>& ready,
                                         const std::string& keys, double timeout_seconds);

// Runs the program with standard input from /dev/null and its output on pipes. `in_child`, when
// given, runs in the child once those are set, just before the program starts (to redirect a
// stream elsewhere, or to give the program a mount namespace of its own).
ProgramRun run_with_pipes(const std::vector<std::string>& args,
                          const std::vector<std::string>& environment, double timeout_seconds,
                          const std::function<void()>& in_child = {});

// How a program sent a signal ended.
struct SignalledRun {
    int signal = 0;     // the signal that ended it; 0 when it exited by itself
    int exit_code = -1; // its exit code when it exited by itself; -1 when it was killed
};

// Runs the program quietly (no input, output discarded), waits until `ready(pid)` holds, then
// sends it `signal_number` and waits for its end. `in_child`, when given, runs in the child just
// before the program starts. A program still running (or not ready) after `timeout_seconds` is
// killed.
SignalledRun run_and_signal(const std::vector<std::string>& args,
                            const std::function<bool(int pid)>& ready, int signal_number,
                            double timeout_seconds, const std::function<void()>& in_child = {});
