// The console keyboard on the Win32 console: line input and echo off, escape sequences on for
// the status line, both modes given back on every exit path (normal exit, Ctrl-C, Ctrl-Break,
// the console window closed).
#include "platform/console.h"

#include "platform/windows/console_keys.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

HANDLE input = nullptr;
HANDLE output = nullptr;
DWORD saved_input_mode = 0;
DWORD saved_output_mode = 0;
// Set before the restoring handlers are installed; read by the control handler's thread too.
std::atomic<bool> input_mode_saved{false};
std::atomic<bool> output_mode_saved{false};
bool restore_installed = false;
bool is_console = false;

BOOL WINAPI restore_on_control_event(DWORD) {
    console_restore();
    // Not handled: the next handler, and in the end the default action, ends the process.
    return FALSE;
}

void install_restore() {
    if (restore_installed) return;
    restore_installed = true;
    std::atexit(console_restore);
    SetConsoleCtrlHandler(restore_on_control_event, TRUE);
}

// Looks at the input without waiting: the code of the key at the front, after throwing away
// the records in front of it that are no key (key releases, modifiers, mouse, focus, resize).
// 0 when no key waits.
int front_key() {
    for (;;) {
        DWORD count = 0;
        if (!GetNumberOfConsoleInputEvents(input, &count) || count == 0) return 0;
        INPUT_RECORD record;
        DWORD read = 0;
        if (!PeekConsoleInputW(input, &record, 1, &read) || read == 0) return 0;
        if (record.EventType == KEY_EVENT) {
            int code = console_key_code(record.Event.KeyEvent);
            if (code != 0) return code;
        }
        if (!ReadConsoleInputW(input, &record, 1, &read) || read == 0) return 0;
    }
}

} // namespace

int console_key_code(const KEY_EVENT_RECORD& event) {
    if (!event.bKeyDown) return 0;
    switch (event.wVirtualKeyCode) {
    case VK_ESCAPE:
        return KEY_ESCAPE;
    case VK_UP:
        return KEY_UP;
    case VK_DOWN:
        return KEY_DOWN;
    case VK_RIGHT:
        return KEY_RIGHT;
    case VK_LEFT:
        return KEY_LEFT;
    default:
        break;
    }
    // Shift, Ctrl, Alt, F1 and the like carry no character.
    unsigned character = static_cast<uint16_t>(event.uChar.UnicodeChar);
    return character < 0x100 ? static_cast<int>(character) : 0;
}

void console_open() {
    input = GetStdHandle(STD_INPUT_HANDLE);
    output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    is_console = input != INVALID_HANDLE_VALUE && GetConsoleMode(input, &mode);
    if (is_console && !input_mode_saved) {
        saved_input_mode = mode;
        input_mode_saved = true;
        install_restore();
        // Keys arrive one at a time and are not echoed; processed input keeps Ctrl-C a
        // control event rather than a key.
        SetConsoleMode(input, (mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) |
                                  ENABLE_PROCESSED_INPUT);
    }
    // The status line is redrawn with "\r" and "\x1b[K"; an old console that refuses escape
    // sequences is left as it is.
    if (!output_mode_saved && output != INVALID_HANDLE_VALUE && GetConsoleMode(output, &mode)) {
        saved_output_mode = mode;
        output_mode_saved = true;
        install_restore();
        SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
}

void console_restore() {
    // Also runs on the control handler's own thread.
    if (input_mode_saved) SetConsoleMode(input, saved_input_mode);
    if (output_mode_saved) SetConsoleMode(output, saved_output_mode);
}

bool console_key_waiting() {
    return is_console && front_key() != 0;
}

int console_read_key() {
    if (!is_console) return 0;
    // Waits for a key as a terminal read does, passing over the records that are no key.
    for (;;) {
        INPUT_RECORD record;
        DWORD read = 0;
        if (!ReadConsoleInputW(input, &record, 1, &read)) return 0;
        if (read == 1 && record.EventType == KEY_EVENT) {
            int code = console_key_code(record.Event.KeyEvent);
            if (code != 0) return code;
        }
    }
}

bool console_wait_key(int timeout_ms) {
    if (timeout_ms < 0) timeout_ms = 0;
    if (!is_console) {
        Sleep(static_cast<DWORD>(timeout_ms));
        return false;
    }
    ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms);
    for (;;) {
        if (front_key() != 0) return true;
        ULONGLONG now = GetTickCount64();
        if (now >= deadline) return false;
        // The handle is signalled while any record waits, a key or not: front_key then throws
        // the others away, and the wait goes on for what is left of the time.
        if (WaitForSingleObject(input, static_cast<DWORD>(deadline - now)) == WAIT_FAILED)
            return false;
    }
}

bool console_has_keys() {
    return is_console;
}

bool console_output_is_terminal() {
    DWORD mode = 0;
    HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

int console_width() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return 80;
    int width = info.srWindow.Right - info.srWindow.Left + 1;
    return width > 0 ? width : 80;
}
