// Linux files made with no name (O_TMPFILE), and a process in which the system refuses them as
// a filesystem without them does, so that both ways of writing an output can be tried.
#pragma once

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>

// From now on (in this process and the programs it starts), every open of a file with no name
// fails with EOPNOTSUPP. False where the filter cannot be set.
inline bool refuse_unnamed_files() {
    // O_TMPFILE includes O_DIRECTORY; the bit of its own is what marks it.
    constexpr unsigned unnamed = O_TMPFILE & ~O_DIRECTORY;
#ifdef __NR_open
    constexpr unsigned open_number = __NR_open;
#else
    constexpr unsigned open_number = 0xFFFFFFFF; // none: only openat exists
#endif
    // An argument's low half, where the flags are (little-endian).
    constexpr unsigned open_flags = offsetof(struct seccomp_data, args[1]);
    constexpr unsigned openat_flags = offsetof(struct seccomp_data, args[2]);
    struct sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 3, 0), // to the openat flags
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, open_number, 0, 5), // any other call: allowed
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, open_flags),
        BPF_STMT(BPF_JMP | BPF_JA | BPF_K, 1),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, openat_flags),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, unnamed, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog filter = {static_cast<unsigned short>(sizeof program / sizeof program[0]),
                                program};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) == 0;
}
