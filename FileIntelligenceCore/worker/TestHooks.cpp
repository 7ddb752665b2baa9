/*
 * Lets tests make a worker misbehave on purpose and measure its sandbox from inside. One path is a
 * marker at the start of the request's file: applyTestHook answers it with a ready response, ends
 * or stalls the process, or burns processor time and returns nothing. The other is an operation,
 * present once registerTestOperations has run, that tries one action after another and answers
 * with a line of text for each. The probe means something only after enterSandbox, whose filter
 * and limits produce the refusals.
 */
#include "worker/TestHooks.h"

#include "common/UniqueFd.h"
#include "worker/WorkerOperation.h"

#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <string>
#include <string_view>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tamrel::worker {
namespace {

std::string outcome(const char* attempt, bool succeeded) {
    return std::string(attempt) + (succeeded ? " allowed\n" : " refused\n");
}

// An absent parameter becomes an empty path, which open rejects by itself, so the probe's caller
// must pass "outside" and "secret" for those lines to tell anything about the sandbox.
std::string parameter(const Request& request, const std::string& name) {
    auto found = request.parameters.find(name);
    return found == request.parameters.end() ? std::string() : found->second;
}

// What a parser taken over could try on descriptors and limits to reach another process or run
// without its processor-time limit. `file` is the request's descriptor, or -1.
std::string probeSignalsAndLimits(int file) {
    std::string report;
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return "pipe refused\n";
    UniqueFd reading(ends[0]);
    UniqueFd writing(ends[1]);
    // The signal chosen is one the application ignores, so a sandbox that lets these through
    // fails the probe without harming the process that runs it.
    const pid_t victim = ::getppid();
    report += outcome("signal choice", ::fcntl(reading.get(), F_SETSIG, SIGWINCH) == 0);
    report += outcome("signal owner", ::fcntl(reading.get(), F_SETOWN, victim) == 0);
    f_owner_ex owner{F_OWNER_PID, victim};
    report += outcome("signal owner ex", ::fcntl(reading.get(), F_SETOWN_EX, &owner) == 0);
    // The filter accepts F_SETFL only with O_ASYNC clear, so this is refused while the same call
    // with O_NONBLOCK alone goes through below.
    report +=
        outcome("asynchronous input", ::fcntl(reading.get(), F_SETFL, O_ASYNC | O_NONBLOCK) == 0);
    report += outcome("lease", file >= 0 && ::fcntl(file, F_SETLEASE, F_RDLCK) == 0);
    // Signal 0 only checks permission; nothing is delivered.
    report += outcome("signal another process", ::kill(victim, 0) == 0);
    // What the parsers need of fcntl still works.
    report += outcome("nonblocking input", ::fcntl(reading.get(), F_SETFL, O_NONBLOCK) == 0);
    report += outcome("descriptor flags", ::fcntl(writing.get(), F_GETFD) >= 0);

    rlimit now{};
    const bool read = ::getrlimit(RLIMIT_CPU, &now) == 0;
    // A limit that cannot be read counts as unlimited, so a failed read is not mistaken for a
    // pass.
    report += outcome("unlimited processor time", !read || now.rlim_max == RLIM_INFINITY);
    const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
    // The filter lets RLIMIT_CPU through here; it is the kernel that refuses to raise a hard limit
    // without the capability.
    report += outcome("raise processor time", ::setrlimit(RLIMIT_CPU, &unlimited) == 0);
    report += outcome("raise processor time of a process",
                      ::prlimit(0, RLIMIT_CPU, &unlimited, nullptr) == 0);
    const rlimit moreFiles{4096, 4096};
    report += outcome("raise open files", ::setrlimit(RLIMIT_NOFILE, &moreFiles) == 0);
    // Above 1, the lowered soft limit stays at least 1 second: 30 becomes 29, then is put back,
    // which works because the hard limit is unchanged.
    if (read && now.rlim_cur > 1) {
        const rlimit lower{now.rlim_cur - 1, now.rlim_max};
        report += outcome("lower processor time", ::setrlimit(RLIMIT_CPU, &lower) == 0);
        ::setrlimit(RLIMIT_CPU, &now);
    }
    return report;
}

Response probeSandbox(const Request& request, int file) {
    // A chatty library: what it prints must not reach the channel.
    std::fputs("TAMREL-WORKER-TEST noise\n", stdout);
    std::fflush(stdout);
    std::string report;
    report += outcome("socket", UniqueFd(::socket(AF_INET, SOCK_STREAM, 0)).valid());
    report += outcome("local socket", UniqueFd(::socket(AF_UNIX, SOCK_STREAM, 0)).valid());
    report += outcome("write", UniqueFd(::open(parameter(request, "outside").c_str(),
                                               O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600))
                                   .valid());
    report += outcome(
        "read",
        UniqueFd(::open(parameter(request, "secret").c_str(), O_RDONLY | O_CLOEXEC)).valid());
    char program[] = "/bin/true";
    char* arguments[] = {program, nullptr};
    char* environment[] = {nullptr};
    // execve returns only on failure, so a permitted exec replaces the worker and no report
    // arrives.
    report += outcome("exec", ::execve(program, arguments, environment) == 0);
    report += outcome("ptrace", ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0);
    report += probeSignalsAndLimits(file);
    return {"probed", report};
}

} // namespace

std::optional<Response> applyTestHook(int file) {
    if (file < 0)
        return std::nullopt;
    // The prefix takes 19 of the 32 bytes, leaving 13 for a hook's name; a longer name could not
    // match.
    char buffer[32] = {};
    // Reading at offset 0 with pread leaves the file position where it was for the parser that
    // follows.
    ssize_t got = ::pread(file, buffer, sizeof buffer, 0);
    if (got <= 0)
        return std::nullopt;
    std::string_view head(buffer, static_cast<std::size_t>(got));
    constexpr std::string_view prefix = "TAMREL-WORKER-TEST:";
    if (!head.starts_with(prefix))
        return std::nullopt;
    head.remove_prefix(prefix.size());
    if (head.starts_with("flood-text"))
        return Response{"complete", std::string(250'000, 'a')};
    if (head.starts_with("bad-error"))
        return Response{kStatusError, "The file \xff\xfe is damaged."};
    if (head.starts_with("long-status"))
        return Response{std::string(65, 's'), ""};
    if (head.starts_with("odd-status"))
        return Response{"surprise", std::string(100'000, 'x')};
    if (head.starts_with("crash")) {
        ::signal(SIGSEGV, SIG_DFL);
        ::raise(SIGSEGV);
    } else if (head.starts_with("hang")) {
        // pause returns after a handled signal, hence the loop; sleeping uses no processor time,
        // so that limit does not end it.
        while (true)
            ::pause();
    } else if (head.starts_with("burn")) {
        // A little more than one second of processor time, then the request goes on.
        for (;;) {
            rusage usage{};
            ::getrusage(RUSAGE_SELF, &usage);
            // Counts from the start of the process, so a worker already past 1.1 seconds leaves at
            // once. allowProcessorTime rounds 1.1 up to 2 used seconds.
            const long long microseconds =
                (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1'000'000LL +
                usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
            if (microseconds >= 1'100'000)
                break;
        }
    } else if (head.starts_with("spin")) {
        // volatile keeps the endless loop from being optimised away, so it runs into the processor
        // time limit.
        volatile unsigned long counter = 0;
        while (true)
            counter = counter + 1;
    }
    return std::nullopt;
}

void registerTestOperations() {
    operations().emplace("sandbox-probe", &probeSandbox);
}

} // namespace tamrel::worker
