// A thread of the platform's own, started, waited for and put to sleep without the C++ run-time's
// thread support (which a static Windows link pays for with a whole POSIX thread library).
#pragma once

#include <cstdint>

// One thread. The record stays in place while its thread runs: the thread reads its body from it.
struct PlatformThread {
    void (*body)(void*) = nullptr;
    void* argument = nullptr;
    void* handle = nullptr; // Windows: the thread's handle
    uintptr_t id = 0;       // POSIX: the thread's pthread_t
    bool started = false;
};

// Starts `body(argument)` on a new thread. False, with `thread` not started, when the platform
// refuses one.
bool thread_start(PlatformThread& thread, void (*body)(void*), void* argument);
// True from a successful thread_start until thread_join.
bool thread_joinable(const PlatformThread& thread);
// Waits for the thread's end and releases it; nothing when none was started.
void thread_join(PlatformThread& thread);
// Suspends the calling thread for about `milliseconds`.
void thread_sleep_ms(int milliseconds);
