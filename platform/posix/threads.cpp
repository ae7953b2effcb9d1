// Threads on POSIX systems: pthreads.
#include "platform/threads.h"

#include <pthread.h>
#include <time.h>

#include <cerrno>

namespace {

// The pthread entry point: it reads body and argument from the record itself, so the record must
// stay where it is until the thread ends.
void* run(void* record) {
    PlatformThread& thread = *static_cast<PlatformThread*>(record);
    thread.body(thread.argument);
    return nullptr;
}

} // namespace

bool thread_start(PlatformThread& thread, void (*body)(void*), void* argument) {
    // Filled before pthread_create, because the new thread may read the record at once.
    thread = PlatformThread{body, argument};
    pthread_t id;
    if (pthread_create(&id, nullptr, run, &thread) != 0) return false;
    thread.id = static_cast<uintptr_t>(id);
    thread.started = true;
    return true;
}

bool thread_joinable(const PlatformThread& thread) {
    return thread.started;
}

void thread_join(PlatformThread& thread) {
    if (!thread.started) return;
    pthread_join(static_cast<pthread_t>(thread.id), nullptr);
    // Clearing the record makes thread_joinable false, so a second join does nothing.
    thread = PlatformThread{};
}

void thread_sleep_ms(int milliseconds) {
    // For example, 1500 ms becomes 1 s and 500000000 ns.
    timespec wait{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
    // On EINTR, nanosleep has written the time still left into wait, so the retry sleeps only for
    // the rest.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}
