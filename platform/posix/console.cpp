// The console keyboard on a POSIX terminal (termios), restored on every exit path.
#include "platform/console.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <initializer_list>

namespace {

struct termios saved_settings;
struct termios raw_settings;
volatile sig_atomic_t settings_saved = 0;
bool is_terminal = false;
// A key read while looking behind an Escape, handed out by the next read.
int pending_key = -1;

int read_byte() {
    unsigned char byte = 0;
    return read(STDIN_FILENO, &byte, 1) == 1 ? byte : -1;
}

// Whether a byte is there, or comes within `wait_ms`.
bool byte_waiting(int wait_ms = 0) {
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, wait_ms) == 1 && (input.revents & POLLIN) != 0;
}

// How long the rest of a key's escape sequence may take to follow its Escape: a terminal sends
// it in one write, but a slow link (ssh across a network) or a busy system can split it, as
// terminal libraries allow. A lone Escape is taken as Escape this long after it is typed.
constexpr int ESCAPE_SEQUENCE_WAIT_MS = 200;

// The final byte of a plain cursor-key sequence (no parameters) names the key.
int cursor_key(int final_byte, int parameters) {
    if (parameters != 0) return 0;
    switch (final_byte) {
    case 'A':
        return KEY_UP;
    case 'B':
        return KEY_DOWN;
    case 'C':
        return KEY_RIGHT;
    case 'D':
        return KEY_LEFT;
    default:
        return 0;
    }
}

void restore_and_reraise(int signal_number) {
    console_restore();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// Keys one at a time again, when the program has the terminal (a program continued in the
// background must not take it: it would be stopped for it).
void take_terminal() {
    if (settings_saved && tcgetpgrp(STDIN_FILENO) == getpgrp())
        tcsetattr(STDIN_FILENO, TCSANOW, &raw_settings);
}

// Ctrl-Z: the shell gets its terminal back while the program is stopped; once continued, the
// program takes it again and plays on. Only async-signal-safe calls.
void suspend(int signal_number) {
    int saved_errno = errno;
    console_restore();
    std::signal(signal_number, SIG_DFL);
    sigset_t this_signal;
    sigemptyset(&this_signal);
    sigaddset(&this_signal, signal_number);
    sigprocmask(SIG_UNBLOCK, &this_signal, nullptr);
    raise(signal_number); // stops here until continued
    std::signal(signal_number, suspend);
    take_terminal();
    errno = saved_errno;
}

// A program stopped some other way (SIGSTOP) and continued takes its terminal again too.
void resume(int) {
    int saved_errno = errno;
    take_terminal();
    errno = saved_errno;
}

} // namespace

void console_open() {
    is_terminal = isatty(STDIN_FILENO) == 1;
    if (!is_terminal || settings_saved) return;
    if (tcgetattr(STDIN_FILENO, &saved_settings) != 0) {
        is_terminal = false;
        return;
    }
    raw_settings = saved_settings;
    // Keys arrive one at a time and are not echoed; Ctrl-C still raises SIGINT.
    raw_settings.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw_settings.c_cc[VMIN] = 1;
    raw_settings.c_cc[VTIME] = 0;
    settings_saved = 1;
    std::atexit(console_restore);
    // SIGPIPE too: `korvex | head` ends the program when head has read its lines. Ctrl-Z stops
    // the program with the terminal as the shell left it. A signal the caller chose to ignore
    // (nohup, a script's background job) stays ignored.
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP}) {
        struct sigaction current {};
        if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        std::signal(signal_number, signal_number == SIGTSTP ? suspend : restore_and_reraise);
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &raw_settings);
    // Once continued, however it was stopped, the program takes the terminal again.
    std::signal(SIGCONT, resume);
}

void console_restore() {
    // Only async-signal-safe calls: this also runs inside the signal handler. Keys typed but not
    // read (the rest of a sequence behind the Escape that ended the run) are dropped, so that
    // none of them reaches the shell's prompt.
    if (settings_saved) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_settings);
}

bool console_key_waiting() {
    if (!is_terminal) return false;
    return pending_key >= 0 || byte_waiting();
}

int console_read_key() {
    if (!is_terminal) return 0;
    if (pending_key >= 0) {
        int key = pending_key;
        pending_key = -1;
        return key;
    }
    int key = read_byte();
    if (key < 0) return 0;
    if (key != 27 || !byte_waiting(ESCAPE_SEQUENCE_WAIT_MS)) return key;
    // A terminal sends a cursor or function key as Escape, '[' or 'O', and more bytes in one
    // write: such a sequence is swallowed whole. Any other key right behind an Escape is a key
    // of its own, typed quickly, and waits for the next read.
    int next = read_byte();
    if (next != '[' && next != 'O') {
        pending_key = next;
        return key;
    }
    if (next == 'O') return byte_waiting(ESCAPE_SEQUENCE_WAIT_MS) ? cursor_key(read_byte(), 0) : 0;
    // '[' then parameter and intermediate bytes, up to a final byte in 0x40..0x7E.
    int parameters = 0;
    while (byte_waiting(ESCAPE_SEQUENCE_WAIT_MS)) {
        int byte = read_byte();
        if (byte < 0) break;
        if (byte >= 0x40 && byte <= 0x7E) return cursor_key(byte, parameters);
        parameters++;
    }
    return 0;
}

bool console_wait_key(int timeout_ms) {
    if (!is_terminal) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
        return false;
    }
    if (pending_key >= 0) return true;
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, timeout_ms) == 1 && (input.revents & POLLIN) != 0;
}

bool console_has_keys() {
    return is_terminal;
}

bool console_output_is_terminal() {
    return isatty(STDOUT_FILENO) == 1;
}

int console_width() {
    struct winsize size {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
    return size.ws_col;
}
