// The ending signals on Windows are the console control events (Ctrl-C, Ctrl-Break, the
// console closed, logoff, shutdown): a handler removes the file in progress and leaves the
// event to the default action, which ends the process.
#include "platform/ending_signals.h"

#include <windows.h>

namespace {

// Taken by the control handler too, so that an event arriving between hold and release waits.
// A critical section, as ending_signals_remove_file takes it again inside a hold.
struct EndingLock {
    CRITICAL_SECTION section;
    EndingLock() { InitializeCriticalSection(&section); }
};
EndingLock ending_lock;

// The handler runs on a thread of its own while the program goes on: it reads this fixed
// buffer, converted ahead of time, and allocates nothing.
wchar_t file_to_remove[32768];
bool handler_installed = false;

BOOL WINAPI remove_file_on_control_event(DWORD) {
    EnterCriticalSection(&ending_lock.section);
    // The file is still open here; it was created shareable for deletion, so its name goes
    // now and its data when the process's handle closes.
    if (file_to_remove[0] != L'\0') DeleteFileW(file_to_remove);
    LeaveCriticalSection(&ending_lock.section);
    // Not handled: the other handlers and the default action, which ends the process, follow.
    return FALSE;
}

} // namespace

void ending_signals_hold() {
    EnterCriticalSection(&ending_lock.section);
}

void ending_signals_release() {
    LeaveCriticalSection(&ending_lock.section);
}

void ending_signals_remove_file(const std::string& path) {
    EnterCriticalSection(&ending_lock.section);
    int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, file_to_remove,
                                     static_cast<int>(sizeof file_to_remove / sizeof(wchar_t)));
    // A name that does not fit is not cut to another file's name: nothing is removed.
    if (length == 0) file_to_remove[0] = L'\0';
    if (!handler_installed)
        handler_installed = SetConsoleCtrlHandler(remove_file_on_control_event, TRUE);
    LeaveCriticalSection(&ending_lock.section);
}

void ending_signals_forget_file() {
    EnterCriticalSection(&ending_lock.section);
    file_to_remove[0] = L'\0';
    LeaveCriticalSection(&ending_lock.section);
}
