#include "worker/SystemCallFilter.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <seccomp.h>
#include <stdexcept>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace tamrel::worker {
namespace {

// Calls allowed without a condition: memory, threads and their synchronisation, time, signals
// within the process, reading and inspecting open files and folders, and the exchange on the
// channel. Names the architecture does not have are skipped.
constexpr const char* kAllowed[] = {
    // memory
    "brk",
    "mmap",
    "munmap",
    "mremap",
    "mprotect",
    "madvise",
    "mincore",
    // threads
    "futex",
    "set_robust_list",
    "get_robust_list",
    "rseq",
    "set_tid_address",
    "sched_yield",
    "sched_getaffinity",
    "sched_getparam",
    "sched_getscheduler",
    "getcpu",
    "membarrier",
    // time and waiting
    "clock_gettime",
    "clock_getres",
    "gettimeofday",
    "time",
    "clock_nanosleep",
    "nanosleep",
    "poll",
    "ppoll",
    "pause",
    "restart_syscall",
    // signals within this process
    "rt_sigaction",
    "rt_sigprocmask",
    "rt_sigreturn",
    "sigaltstack",
    "rt_sigtimedwait",
    // open files: read, inspect, close; write only to what is already open (the channel)
    "read",
    "pread64",
    "readv",
    "preadv",
    "preadv2",
    "write",
    "writev",
    "lseek",
    "close",
    "fstat",
    "newfstatat",
    "stat",
    "lstat",
    "statx",
    "fstatfs",
    "statfs",
    "getdents64",
    "access",
    "faccessat",
    "faccessat2",
    "readlink",
    "readlinkat",
    "getcwd",
    "dup",
    "dup2",
    "dup3",
    "fadvise64",
    "pipe2",
    "eventfd2",
    // the channel
    "recvmsg",
    "recvfrom",
    "sendmsg",
    "sendto",
    // facts about this process and the machine
    "getpid",
    "gettid",
    "getppid",
    "getuid",
    "geteuid",
    "getgid",
    "getegid",
    "getresuid",
    "getresgid",
    "getgroups",
    "getrusage",
    "getrlimit",
    "uname",
    "sysinfo",
    "getrandom",
    "getpriority",
    // leaving
    "exit",
    "exit_group",
};

// Bits of open's flags that would create, change or write a file (O_TMPFILE includes
// O_DIRECTORY, which reading a folder needs: only its own bit counts).
constexpr unsigned long kWritingOpenFlags =
    O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND | (O_TMPFILE & ~O_DIRECTORY);

// fcntl commands on descriptors the worker holds. Left out: those that direct signals
// (F_SETOWN, F_SETOWN_EX, F_SETSIG), leases and folder notifications (which send signals too), so a
// parser taken over cannot signal another process through a descriptor. F_SETFL is allowed
// without O_ASYNC only.
constexpr int kAllowedFcntlCommands[] = {
    F_DUPFD,    F_DUPFD_CLOEXEC, F_GETFD,      F_SETFD,      F_GETFL,     F_GETLK,     F_SETLK,
    F_SETLKW,   F_OFD_GETLK,     F_OFD_SETLK,  F_OFD_SETLKW, F_GETOWN,    F_GETOWN_EX, F_GETSIG,
    F_GETLEASE, F_GETPIPE_SZ,    F_SETPIPE_SZ, F_GET_SEALS,  F_ADD_SEALS,
};

// PR_SET_VMA, for naming anonymous memory (newer headers only).
constexpr unsigned long kPrSetVma = 0x53564d41;

using Filter = std::unique_ptr<void, decltype(&seccomp_release)>;

void check(int result, const std::string& step) {
    if (result != 0)
        throw std::runtime_error("system call filter (" + step + "): " + std::strerror(-result));
}

void allow(const Filter& filter, const char* name, unsigned count = 0,
           const scmp_arg_cmp* conditions = nullptr) {
    const int number = seccomp_syscall_resolve_name(name);
    if (number == __NR_SCMP_ERROR)
        return;
    check(seccomp_rule_add_array(filter.get(), SCMP_ACT_ALLOW, number, count, conditions), name);
}

void allowWhen(const Filter& filter, const char* name, scmp_arg_cmp condition) {
    allow(filter, name, 1, &condition);
}

void allowWhenBoth(const Filter& filter, const char* name, scmp_arg_cmp first,
                   scmp_arg_cmp second) {
    const scmp_arg_cmp conditions[] = {first, second};
    allow(filter, name, 2, conditions);
}

} // namespace

void filterSystemCalls() {
    Filter filter(seccomp_init(SCMP_ACT_ERRNO(EPERM)), &seccomp_release);
    if (!filter)
        throw std::runtime_error("system call filter: cannot be created");
    // Threads a library started already are covered too.
    check(seccomp_attr_set(filter.get(), SCMP_FLTATR_CTL_TSYNC, 1), "all threads");

    for (const char* name : kAllowed)
        allow(filter, name);

    // Files are opened for reading only.
    allowWhen(filter, "openat", SCMP_A2(SCMP_CMP_MASKED_EQ, kWritingOpenFlags, 0));
    allowWhen(filter, "open", SCMP_A1(SCMP_CMP_MASKED_EQ, kWritingOpenFlags, 0));
    // New threads, never new processes; clone3 hides its flags, so the C library is told it is
    // missing and falls back to clone.
    allowWhen(filter, "clone", SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD));
    check(seccomp_rule_add(filter.get(), SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3), 0), "clone3");
    // Descriptors: every fcntl command but those that direct signals.
    for (int command : kAllowedFcntlCommands)
        allowWhen(filter, "fcntl", SCMP_A1(SCMP_CMP_EQ, static_cast<scmp_datum_t>(command)));
    allowWhenBoth(filter, "fcntl", SCMP_A1(SCMP_CMP_EQ, F_SETFL),
                  SCMP_A2(SCMP_CMP_MASKED_EQ, O_ASYNC, 0));
    // Signals only for this process.
    const auto self = static_cast<scmp_datum_t>(::getpid());
    allowWhen(filter, "kill", SCMP_A0(SCMP_CMP_EQ, self));
    allowWhen(filter, "tgkill", SCMP_A0(SCMP_CMP_EQ, self));
    // Limits: any may be read; only the processor time of this process may be set, and the
    // kernel keeps it below the hard ceiling set before the filter (no capability can raise it).
    allowWhenBoth(filter, "prlimit64", SCMP_A0(SCMP_CMP_EQ, 0), SCMP_A2(SCMP_CMP_EQ, 0));
    allowWhenBoth(filter, "prlimit64", SCMP_A0(SCMP_CMP_EQ, 0), SCMP_A1(SCMP_CMP_EQ, RLIMIT_CPU));
    allowWhen(filter, "setrlimit", SCMP_A0(SCMP_CMP_EQ, RLIMIT_CPU));
    // Naming threads and memory.
    for (unsigned long option : {static_cast<unsigned long>(PR_SET_NAME),
                                 static_cast<unsigned long>(PR_GET_NAME), kPrSetVma})
        allowWhen(filter, "prctl", SCMP_A0(SCMP_CMP_EQ, option));

    check(seccomp_load(filter.get()), "load");
}

} // namespace tamrel::worker
