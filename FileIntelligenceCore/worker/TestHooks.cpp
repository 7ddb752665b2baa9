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
#include <sys/socket.h>
#include <unistd.h>

namespace tamrel::worker {
namespace {

std::string outcome(const char* attempt, bool succeeded) {
    return std::string(attempt) + (succeeded ? " allowed\n" : " refused\n");
}

std::string parameter(const Request& request, const std::string& name) {
    auto found = request.parameters.find(name);
    return found == request.parameters.end() ? std::string() : found->second;
}

Response probeSandbox(const Request& request, int) {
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
    report += outcome("exec", ::execve(program, arguments, environment) == 0);
    report += outcome("ptrace", ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0);
    return {"probed", report};
}

} // namespace

void applyTestHook(int file) {
    if (file < 0)
        return;
    char buffer[32] = {};
    ssize_t got = ::pread(file, buffer, sizeof buffer, 0);
    if (got <= 0)
        return;
    std::string_view head(buffer, static_cast<std::size_t>(got));
    constexpr std::string_view prefix = "TAMREL-WORKER-TEST:";
    if (!head.starts_with(prefix))
        return;
    head.remove_prefix(prefix.size());
    if (head.starts_with("crash")) {
        ::signal(SIGSEGV, SIG_DFL);
        ::raise(SIGSEGV);
    } else if (head.starts_with("hang")) {
        while (true)
            ::pause();
    } else if (head.starts_with("spin")) {
        volatile unsigned long counter = 0;
        while (true)
            counter = counter + 1;
    }
}

void registerTestOperations() {
    operations().emplace("sandbox-probe", &probeSandbox);
}

} // namespace tamrel::worker
