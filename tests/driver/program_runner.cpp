// Runs the real korvex binary as a person would: under a pseudo-terminal or with pipes.
#include "tests/driver/program_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <utmp.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Runs only in a forked child. It sets each "NAME=value" entry in the child's environment, then
// replaces the child with the korvex binary. argv[0] is the binary's path, followed by copies of
// `args`. If execv returns, the child ends at once with 127, so it never runs on into the caller's
// code.
[[noreturn]] void exec_program(const std::vector<std::string>& args,
                               const std::vector<std::string>& environment) {
    // putenv keeps the very pointer it is given, so each setting is duplicated with strdup to
    // outlive `setting`.
    for (const std::string& setting : environment)
        putenv(strdup(setting.c_str()));
    std::vector<char*> argv;
    std::string binary = korvex_binary();
    argv.push_back(binary.data());
    // execv takes non-const char pointers, so the arguments are copied into strings whose buffers
    // can be handed out; `binary` and `copies` must live until execv.
    std::vector<std::string> copies = args;
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    // execv needs the argument list to end in a null pointer.
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    // _exit leaves out atexit handlers and the flushing of stdio buffers copied from the parent.
    _exit(127);
}

// The exit code of a child that may still run; one that does is killed and gives -1.
int finish(pid_t child) {
    int status = 0;
    // WNOHANG makes waitpid return 0 while the child still runs. Such a child is killed and then
    // reaped, so no zombie is left; a child that had already died of a signal also gives -1.
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A terminal as a shell leaves it: line editing and echo on, but output passed unchanged
// (no newline translation) so that the program's bytes can be compared exactly.
termios cooked_terminal() {
    // Value-initialised, so every field not set below is zero.
    termios settings{};
    settings.c_iflag = ICRNL | IXON;
    // With no output flags, OPOST is off and "\n" is not written as "\r\n".
    settings.c_oflag = 0;
    settings.c_cflag = CS8 | CREAD | CLOCAL;
    settings.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
    settings.c_cc[VINTR] = 3;
    settings.c_cc[VQUIT] = 28;
    settings.c_cc[VERASE] = 127;
    settings.c_cc[VKILL] = 21;
    settings.c_cc[VEOF] = 4;
    // In non-canonical mode, a read then waits for at least one byte with no timer.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    cfsetispeed(&settings, B38400);
    cfsetospeed(&settings, B38400);
    return settings;
}

// Compares the local, input and output flags and every control character; c_cflag and the speeds
// are not compared.
bool same_settings(const termios& a, const termios& b) {
    return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Reads what is waiting on `fd` into `text`, if anything, within `wait_ms`; false at its end.
bool read_some(int fd, std::string& text, int wait_ms) {
    struct pollfd input = {fd, POLLIN, 0};
    // A timeout and a poll error both count as "nothing yet" and return true. Only a read of zero
    // bytes or a failed read reports the end.
    if (poll(&input, 1, wait_ms) <= 0) return true;
    // At most one read of up to 64 KiB per call; callers loop.
    char chunk[65536];
    ssize_t count = read(fd, chunk, sizeof chunk);
    if (count <= 0) return false;
    text.append(chunk, static_cast<size_t>(count));
    return true;
}

// A program started under a pseudo-terminal of its own.
struct TerminalChild {
    // -1 in `pid` and `master` means nothing was started.
    pid_t pid = -1;
    int master = -1;
    termios before{}; // the terminal's settings, read before the program could change them
};

// Starts the program under a new pseudo-terminal with a shell's settings; with `output` >= 0
// its standard output goes there instead of the terminal. `pid` < 0 when it could not start.
// As a `job`, the program runs as a shell runs a command: in a process group of its own, the
// terminal's foreground group, below a stand-in shell that leads the session and exits with
// the program's status (a session leader's own group could not be stopped by Ctrl-Z).
TerminalChild start_in_terminal(const std::vector<std::string>& args,
                                const std::vector<std::string>& environment, int output = -1,
                                bool job = false) {
    TerminalChild child;
    int terminal = -1;
    termios settings = cooked_terminal();
    // openpty gives the new terminal the shell-like settings. On failure `pid` stays -1.
    if (openpty(&child.master, &terminal, nullptr, &settings, nullptr) != 0) return child;
    // Read through the master before the fork, so `before` is the terminal's state before the
    // program ran; terminal_unchanged compares against it.
    tcgetattr(child.master, &child.before);
    child.pid = fork();
    if (child.pid == 0) {
        close(child.master);
        // login_tty starts a new session, makes `terminal` its controlling terminal and its
        // standard input, output and error, and closes the original descriptor.
        if (login_tty(terminal) != 0) _exit(127);
        // Done after login_tty, so only standard output is moved; standard error stays on the
        // terminal.
        if (output >= 0) dup2(output, STDOUT_FILENO);
        if (job) {
            signal(SIGTTOU, SIG_IGN);
            pid_t program = fork();
            if (program == 0) {
                // Both processes set the group and the foreground, as the parent does again below.
                // Whichever runs first, the program is in the foreground before it execs. SIGTTOU
                // is still ignored here and goes back to default just before exec.
                setpgid(0, 0);
                tcsetpgrp(STDIN_FILENO, getpid());
                signal(SIGTTOU, SIG_DFL);
                exec_program(args, environment);
            }
            setpgid(program, program);
            tcsetpgrp(STDIN_FILENO, program);
            int status = 0;
            // Waits until the program exits or is killed; the loop also ends when waitpid returns
            // anything but `program`.
            while (waitpid(program, &status, 0) == program && !WIFEXITED(status) &&
                   !WIFSIGNALED(status)) {
            }
            // A killed program becomes 128 plus its signal number, so the parent always sees an
            // exit code; SIGKILL (9) gives 137.
            _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        }
        exec_program(args, environment);
    }
    // The parent drops its copy of the terminal, so once the program's side is closed, reads on
    // the master report the end.
    close(terminal);
    // If fork failed, the master is closed as well, and `pid` < 0 tells the caller.
    if (child.pid < 0) {
        close(child.master);
        child.master = -1;
    }
    return child;
}

// Whether process `pid` is stopped, by its state in /proc.
bool process_stopped(pid_t pid) {
    std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
    if (stat == nullptr) return false;
    // Zeroed, so if fgets fails the line is empty and strrchr finds nothing.
    char line[512] = {};
    std::fgets(line, sizeof line, stat);
    std::fclose(stat);
    // The name in parentheses may hold spaces or ')', so the state is taken after the last ')'. In
    // "1234 (korvex) T 1 ..." the state is 'T'.
    const char* after_name = std::strrchr(line, ')');
    return after_name != nullptr && after_name[1] == ' ' && after_name[2] == 'T';
}

bool terminal_unchanged(const TerminalChild& child) {
    termios after{};
    tcgetattr(child.master, &after);
    return same_settings(child.before, after);
}

// Types `keys`; each NUL byte is a pause instead, as a terminal that splits a key's bytes.
bool type_keys(int master, const std::string& keys) {
    // "ab\0c" writes "ab", pauses, then writes "c". A trailing NUL pauses after the last bytes,
    // and an empty string writes nothing.
    size_t from = 0;
    while (from < keys.size()) {
        size_t pause = keys.find('\0', from);
        size_t end = pause == std::string::npos ? keys.size() : pause;
        // `end > from` skips the empty run between two NULs in a row, so "\0\0" is two pauses and
        // no write. A failed write stops typing and returns false.
        if (end > from && write(master, keys.data() + from, end - from) < 0) return false;
        if (pause != std::string::npos) usleep(KEY_PAUSE_MS * 1000);
        from = end + 1;
    }
    return true;
}

} // namespace

std::string korvex_binary() {
    const char* path = std::getenv("KORVEX_BINARY");
    // execv does not search PATH, so the default "korvex" names a file in the current directory.
    return path ? path : "korvex";
}

ProgramRun run_in_terminal(const std::vector<std::string>& args,
                           const std::vector<std::string>& environment,
                           const std::function<std::string(const std::string&)>& respond,
                           double timeout_seconds) {
    ProgramRun run;
    TerminalChild started = start_in_terminal(args, environment);
    if (started.pid < 0) return run;
    pid_t child = started.pid;
    int master = started.master;

    auto deadline = Clock::now() + std::chrono::duration<double>(timeout_seconds);
    char chunk[65536];
    int status = 0;
    bool exited = false;
    while (Clock::now() < deadline) {
        struct pollfd input = {master, POLLIN, 0};
        // At most 50 ms per round, so a silent program still gets `respond` called about every 50
        // ms.
        bool quiet = poll(&input, 1, 50) <= 0;
        ssize_t count = quiet ? 0 : read(master, chunk, sizeof chunk);
        if (count > 0) run.output.append(chunk, static_cast<size_t>(count));
        // A read that fails after poll reported input calls no `respond`; control falls through to
        // the exit check.
        if (count > 0 || quiet) {
            std::string keys = respond(run.output);
            if (!type_keys(master, keys)) break;
            // After output, the loop reads again before checking for exit, so a burst is read in
            // full first.
            if (count > 0) continue;
        }
        if (waitpid(child, &status, WNOHANG) == child) {
            exited = true;
            break;
        }
    }
    // Whatever the program wrote before it ended.
    for (;;) {
        struct pollfd input = {master, POLLIN, 0};
        if (poll(&input, 1, 0) <= 0) break;
        ssize_t count = read(master, chunk, sizeof chunk);
        if (count <= 0) break;
        run.output.append(chunk, static_cast<size_t>(count));
    }
    // Settings are read before the master is closed; they show whether the program put back what
    // the terminal had at the start.
    run.terminal_restored = terminal_unchanged(started);
    if (exited)
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    else
        run.exit_code = finish(child);
    close(master);
    return run;
}

ProgramRun run_in_terminal_into_pipe(const std::vector<std::string>& args,
                                     const std::vector<std::string>& environment,
                                     size_t close_after_bytes, double timeout_seconds) {
    ProgramRun run;
    // Close-on-exec: the program keeps only its standard output's end of the pipe, so closing
    // the read end here is what it sees.
    int out_pipe[2];
    // Both ends are close-on-exec. The child's dup2 onto standard output makes a copy without the
    // flag, so after exec only that copy remains.
    if (pipe2(out_pipe, O_CLOEXEC) != 0) return run;
    TerminalChild started = start_in_terminal(args, environment, out_pipe[1]);
    // The parent's write end would keep the pipe open, so the read end would never see its end.
    close(out_pipe[1]);
    if (started.pid < 0) {
        close(out_pipe[0]);
        return run;
    }
    pid_t child = started.pid;
    int master = started.master;
    auto deadline = Clock::now() + std::chrono::duration<double>(timeout_seconds);
    std::string terminal_text; // standard error, read so that the program never blocks on it
    bool pipe_open = true;
    // The count is checked between reads, so `output` can go past `close_after_bytes` by up to one
    // read. With 100 bytes asked and a 150-byte chunk, all 150 are kept.
    while (pipe_open && run.output.size() < close_after_bytes && Clock::now() < deadline) {
        pipe_open = read_some(out_pipe[0], run.output, 20);
        // The terminal is drained without waiting on every round, so the program's writes to it
        // never fill the buffer and block it.
        read_some(master, terminal_text, 0);
    }
    // After this, the program's next write to standard output finds no reader, as under `head`.
    close(out_pipe[0]);
    int status = 0;
    bool exited = false;
    // Keeps draining the terminal while waiting, for the same reason as above.
    while (!exited && Clock::now() < deadline) {
        read_some(master, terminal_text, 20);
        exited = waitpid(child, &status, WNOHANG) == child;
    }
    run.terminal_restored = terminal_unchanged(started);
    run.exit_code = !exited ? finish(child) : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    close(master);
    return run;
}

ProgramRun run_with_pipes(const std::vector<std::string>& args,
                          const std::vector<std::string>& environment, double timeout_seconds,
                          const std::function<void()>& in_child) {
    ProgramRun run;
    int out_pipe[2], err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return run;
    pid_t child = fork();
    if (child == 0) {
        // Standard input is /dev/null, so the program finds its input at an end at once.
        int null_input = open("/dev/null", O_RDONLY);
        dup2(null_input, STDIN_FILENO);
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        close(out_pipe[0]);
        close(err_pipe[0]);
        // Runs after the redirections and before exec, so it can override any of them.
        if (in_child) in_child();
        exec_program(args, environment);
    }
    close(out_pipe[1]);
    close(err_pipe[1]);
    auto deadline = Clock::now() + std::chrono::duration<double>(timeout_seconds);
    char chunk[65536];
    bool out_open = true, err_open = true;
    while ((out_open || err_open) && Clock::now() < deadline) {
        // poll skips an entry whose descriptor is negative, so a stream that has ended drops out
        // without rebuilding the array.
        struct pollfd inputs[2] = {{out_open ? out_pipe[0] : -1, POLLIN, 0},
                                   {err_open ? err_pipe[0] : -1, POLLIN, 0}};
        // A timeout or poll error only goes round again, so the deadline is checked at least every
        // 50 ms.
        if (poll(inputs, 2, 50) <= 0) continue;
        for (int i = 0; i < 2; i++) {
            // Any event, including a hang-up, leads to a read; a read of zero or a failed read
            // marks that stream ended.
            if (inputs[i].revents == 0) continue;
            ssize_t count = read(i == 0 ? out_pipe[0] : err_pipe[0], chunk, sizeof chunk);
            if (count > 0)
                (i == 0 ? run.output : run.errors).append(chunk, static_cast<size_t>(count));
            else
                (i == 0 ? out_open : err_open) = false;
        }
    }
    close(out_pipe[0]);
    close(err_pipe[0]);
    int status = 0;
    // A stream still open means the deadline passed. The program is killed, and `exit_code` stays
    // -1.
    if (out_open || err_open) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return run;
    }
    // Both streams have ended, so this waits with no deadline for the program itself to end.
    waitpid(child, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

SignalledRun run_and_signal(const std::vector<std::string>& args,
                            const std::function<bool(int pid)>& ready, int signal_number,
                            double timeout_seconds, const std::function<void()>& in_child) {
    SignalledRun run;
    pid_t child = fork();
    if (child == 0) {
        int null_device = open("/dev/null", O_RDWR);
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            dup2(null_device, fd);
        if (in_child) in_child();
        // No extra environment settings are passed to the program.
        exec_program(args, {});
    }
    // A failed fork returns the defaults: signal 0 and exit code -1.
    if (child < 0) return run;
    auto deadline = Clock::now() + std::chrono::duration<double>(timeout_seconds);
    int status = 0;
    bool sent = false;
    // Checks about every 1 ms. `ready` is asked on each round until it holds, and the signal is
    // sent only once.
    while (waitpid(child, &status, WNOHANG) != child) {
        // At the deadline the program is killed and the defaults are returned, even if the signal
        // was already sent.
        if (Clock::now() >= deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return run;
        }
        if (!sent && ready(child)) {
            kill(child, signal_number);
            sent = true;
        }
        usleep(1000);
    }
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    return run;
}

SuspendedRun run_suspended_and_continued(const std::vector<std::string>& args,
                                         const std::vector<std::string>& environment,
                                         const std::function<bool(const std::string&)>& ready,
                                         const std::string& keys, double timeout_seconds) {
    SuspendedRun result;
    TerminalChild started = start_in_terminal(args, environment, -1, true);
    if (started.pid < 0) return result;
    auto deadline = Clock::now() + std::chrono::duration<double>(timeout_seconds);
    // A reference, so whatever the loops below read lands in the result.
    std::string& output = result.run.output;
    // `ready` is checked before each read, so if it holds for empty output the program is
    // suspended before any output is read. The loop also ends when the terminal reports its end.
    while (Clock::now() < deadline && !ready(output) && read_some(started.master, output, 50)) {
    }
    // What Ctrl-Z does: SIGTSTP to the terminal's foreground group, the program's.
    pid_t program = tcgetpgrp(started.master);
    if (program > 0 && program != started.pid) {
        // A negative pid sends the signal to each process in the group.
        kill(-program, SIGTSTP);
        while (Clock::now() < deadline && !result.stopped) {
            read_some(started.master, output, 10);
            result.stopped = process_stopped(program);
        }
        // Taken once the program is seen stopped, or at the deadline if it never stops.
        result.cooked_while_stopped = terminal_unchanged(started);
        kill(-program, SIGCONT);
    }
    // Waits until ICANON is cleared, meaning the program has set non-canonical input again;
    // otherwise the wait lasts until the deadline. This also runs when no SIGTSTP was sent.
    while (Clock::now() < deadline && !result.raw_after_continue) {
        read_some(started.master, output, 10);
        termios now{};
        tcgetattr(started.master, &now);
        result.raw_after_continue = (now.c_lflag & ICANON) == 0;
    }
    int status = 0;
    bool exited = false;
    // `keys` are written in one write, so unlike type_keys a NUL byte is sent as is. If the write
    // is short or fails, no wait follows.
    if (write(started.master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size())) {
        while (Clock::now() < deadline && !exited) {
            read_some(started.master, output, 50);
            exited = waitpid(started.pid, &status, WNOHANG) == started.pid;
        }
    }
    result.run.terminal_restored = terminal_unchanged(started);
    result.run.exit_code =
        exited ? (WIFEXITED(status) ? WEXITSTATUS(status) : -1) : finish(started.pid);
    if (!exited && program > 0) kill(-program, SIGKILL);
    close(started.master);
    return result;
}
