// Raising the calling thread's priority: the highest of the process's priority class.
#include "platform/thread_priority.h"

#include <windows.h>

void thread_raise_priority() {
    // Refused, the thread simply keeps the priority it has.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
}
