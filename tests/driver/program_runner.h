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

// Runs the program under a pseudo-terminal with extra environment settings ("NAME=value").
// After each chunk of output, and every 50 ms while none comes, `respond` sees everything so
// far and returns bytes to type (empty for none). The run is killed after `timeout_seconds`.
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

// Runs the program with standard input from /dev/null and its output on pipes. `in_child`, when
// given, runs in the child once those are set, just before the program starts (to redirect a
// stream elsewhere, or to give the program a mount namespace of its own).
ProgramRun run_with_pipes(const std::vector<std::string>& args,
                          const std::vector<std::string>& environment, double timeout_seconds,
                          const std::function<void()>& in_child = {});

// Runs the program quietly (no input, output discarded), waits until `ready()` holds, then sends
// it `signal_number`. Returns the signal that ended the program, or 0 if it exited by itself
// (or `ready()` did not hold within `timeout_seconds`; the program is then killed).
int run_and_signal(const std::vector<std::string>& args, const std::function<bool()>& ready,
                   int signal_number, double timeout_seconds);
