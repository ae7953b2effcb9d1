// Raising the calling thread's priority: the lowest nice value the resource limit allows.
#include "platform/thread_priority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

void thread_raise_priority() {
    // On Linux a nice value set for a thread id applies to that thread alone.
    id_t thread = static_cast<id_t>(syscall(SYS_gettid));
    if (setpriority(PRIO_PROCESS, thread, -20) == 0) return;
    // Unprivileged: RLIMIT_NICE allows nice values down to 20 - limit.
    rlimit limit = {};
    if (getrlimit(RLIMIT_NICE, &limit) != 0 || limit.rlim_cur == 0) return;
    rlim_t ceiling = limit.rlim_cur > 40 ? 40 : limit.rlim_cur;
    int lowest = 20 - static_cast<int>(ceiling);
    if (lowest < getpriority(PRIO_PROCESS, thread)) setpriority(PRIO_PROCESS, thread, lowest);
}
