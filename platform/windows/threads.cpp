// Threads on Windows: CreateThread and its handle.
#include "platform/threads.h"

#include <windows.h>

namespace {

DWORD WINAPI run(LPVOID record) {
    PlatformThread& thread = *static_cast<PlatformThread*>(record);
    thread.body(thread.argument);
    return 0;
}

} // namespace

bool thread_start(PlatformThread& thread, void (*body)(void*), void* argument) {
    thread = PlatformThread{body, argument};
    // The new thread reads only the body and its argument, both in place before it starts.
    HANDLE handle = CreateThread(nullptr, 0, run, &thread, 0, nullptr);
    if (handle == nullptr) return false;
    thread.handle = handle;
    thread.started = true;
    return true;
}

bool thread_joinable(const PlatformThread& thread) {
    return thread.started;
}

void thread_join(PlatformThread& thread) {
    if (!thread.started) return;
    WaitForSingleObject(thread.handle, INFINITE);
    CloseHandle(thread.handle);
    thread = PlatformThread{};
}

void thread_sleep_ms(int milliseconds) {
    Sleep(static_cast<DWORD>(milliseconds));
}
