// The console keyboard on a POSIX terminal (termios), restored on every exit path.
#include "platform/console.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <initializer_list>

namespace {

struct termios saved_settings;
volatile sig_atomic_t settings_saved = 0;
bool is_terminal = false;

void restore_and_reraise(int signal_number) {
    console_restore();
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

} // namespace

void console_open() {
    is_terminal = isatty(STDIN_FILENO) == 1;
    if (!is_terminal || settings_saved) return;
    if (tcgetattr(STDIN_FILENO, &saved_settings) != 0) {
        is_terminal = false;
        return;
    }
    settings_saved = 1;
    std::atexit(console_restore);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        std::signal(signal_number, restore_and_reraise);

    struct termios raw = saved_settings;
    // Keys arrive one at a time and are not echoed; Ctrl-C still raises SIGINT.
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

void console_restore() {
    // Only async-signal-safe calls: this also runs inside the signal handler.
    if (settings_saved) tcsetattr(STDIN_FILENO, TCSANOW, &saved_settings);
}

bool console_key_waiting() {
    if (!is_terminal) return false;
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    return poll(&input, 1, 0) == 1 && (input.revents & POLLIN) != 0;
}

int console_read_key() {
    if (!is_terminal) return 0;
    unsigned char key = 0;
    if (read(STDIN_FILENO, &key, 1) != 1) return 0;
    if (key != 27 || !console_key_waiting()) return key;
    // A terminal sends a cursor or function key as Escape and more bytes in one write: when
    // bytes follow at once, this was such a sequence; swallow it.
    unsigned char rest[16];
    while (console_key_waiting() && read(STDIN_FILENO, rest, sizeof rest) > 0) {
    }
    return 0;
}
