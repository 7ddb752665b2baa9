#include "platform/ParserWorker.h"

#include "common/Cancelled.h"
#include "common/Date.h"
#include "common/Paths.h"
#include "common/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/landlock.h>
#include <mutex>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tamrel {

namespace {

constexpr const char* kWorkerName = "tamrel-parser-worker";

// How often a waiting request looks at its stop token.
constexpr double kStopPollSeconds = 0.05;

// Says once per run, on standard error, which part of the worker's sandbox this kernel lacks, so a
// weaker sandbox is never silent. Without a system call filter the worker parses nothing at all.
void reportMissingSandboxParts() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION) < 1)
            std::fputs(
                "Tamrel: this kernel has no Landlock; the file parser runs without its "
                "file-system restrictions (its system call filter and limits still apply).\n",
                stderr);
        if (::prctl(PR_GET_SECCOMP, 0, 0, 0, 0) < 0 && errno == EINVAL)
            std::fputs("Tamrel: this kernel has no system call filtering (seccomp); the file "
                       "parser refuses to read PDFs and pictures.\n",
                       stderr);
    });
}

std::string formatSeconds(double seconds) {
    double whole = std::round(seconds);
    if (std::fabs(whole - seconds) < 1e-9)
        return std::to_string(static_cast<long long>(whole));
    std::string text = std::to_string(seconds);
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.')
        text.pop_back();
    return text;
}

} // namespace

ParserWorker::ParserWorker(ParserWorkerOptions options) : options_(std::move(options)) {
    if (options_.executable.empty())
        options_.executable = defaultExecutablePath();
}

ParserWorker::~ParserWorker() {
    stop();
}

std::string ParserWorker::defaultExecutablePath() {
    std::string beside = kWorkerName;
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length > 0)
        beside = paths::join(paths::parent(std::string(buffer, static_cast<std::size_t>(length))),
                             kWorkerName);
#ifdef TAMREL_PARSER_WORKER_BUILD_PATH
    // Programs run from the build tree find the worker where the build put it.
    if (::access(beside.c_str(), X_OK) != 0 && ::access(TAMREL_PARSER_WORKER_BUILD_PATH, X_OK) == 0)
        return TAMREL_PARSER_WORKER_BUILD_PATH;
#endif
    return beside;
}

namespace {

// The spawn instructions, released on every path.
class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& text : strings)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// The worker's whole environment, which it clears once started. One recognition thread per
// worker: the caller runs several workers when it wants more, and the threading library reads
// this before the worker's own code runs.
std::vector<std::string> workerEnvironment() {
    return {"OMP_THREAD_LIMIT=1"};
}

} // namespace

void ParserWorker::start() {
    reportMissingSandboxParts();
    int sockets[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        throw ParserWorkerError("The file parser could not be started: " + errorText(errno));
    UniqueFd ours(sockets[0]);
    UniqueFd theirs(sockets[1]);

    // The worker gets its channel and nothing else: standard streams lead nowhere, so a library
    // that prints cannot disturb the exchange, and no other descriptor of ours is inherited.
    SpawnActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), theirs.get(), worker::kChannelDescriptor);
    posix_spawn_file_actions_addclosefrom_np(actions.get(), worker::kChannelDescriptor + 1);

    std::vector<std::string> arguments = {options_.executable, "--cpu-seconds",
                                          std::to_string(options_.cpuSeconds), "--address-space",
                                          std::to_string(options_.addressSpaceBytes)};
    if (options_.cpuCeilingSeconds != 0) {
        arguments.push_back("--cpu-ceiling");
        arguments.push_back(std::to_string(options_.cpuCeilingSeconds));
    }
    if (options_.enableTestHooks)
        arguments.push_back("--test-hooks");
    std::vector<char*> argv = pointers(arguments);
    std::vector<std::string> environment = workerEnvironment();
    std::vector<char*> envp = pointers(environment);

    pid_t pid = -1;
    int result = ::posix_spawn(&pid, options_.executable.c_str(), actions.get(), nullptr,
                               argv.data(), envp.data());
    if (result != 0)
        throw ParserWorkerError("The file parser could not be started: " + errorText(result));
    pid_ = pid;
    socket_ = std::move(ours);
}

int ParserWorker::stop(double graceSeconds) {
    int status = 0;
    socket_.reset();
    if (pid_ > 0) {
        // A worker that closed its end is usually exiting: let it finish so its real cause of
        // death is known, but never wait long.
        const double until = monotonicSeconds() + graceSeconds;
        pid_t reaped = ::waitpid(pid_, &status, WNOHANG);
        while (reaped == 0 && monotonicSeconds() < until) {
            ::usleep(2000);
            reaped = ::waitpid(pid_, &status, WNOHANG);
        }
        if (reaped == 0) {
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
        pid_ = -1;
    }
    return status;
}

std::string ParserWorker::describeExit(int waitStatus) const {
    if (WIFSIGNALED(waitStatus)) {
        int signal = WTERMSIG(waitStatus);
        if (signal == SIGXCPU)
            return "The file parser used more than " + std::to_string(options_.cpuSeconds) +
                   " seconds of processor time.";
        return "The file parser stopped unexpectedly (" + std::string(::strsignal(signal)) + ").";
    }
    if (WIFEXITED(waitStatus))
        return "The file parser stopped unexpectedly (exit status " +
               std::to_string(WEXITSTATUS(waitStatus)) + ").";
    return "The file parser stopped unexpectedly.";
}

worker::Response ParserWorker::run(const worker::Request& request, std::stop_token stopToken,
                                   int file, std::uint32_t maxPayloadBytes) {
    // A worker whose processor time over its life is nearly spent asks to be replaced before it
    // starts on the request: a fresh one gets it. A fresh one never asks, so once is enough.
    worker::Response response = exchange(request, stopToken, file, maxPayloadBytes);
    if (response.status != worker::kStatusReplaceWorker)
        return response;
    stop(1.0);
    response = exchange(request, stopToken, file, maxPayloadBytes);
    if (response.status == worker::kStatusReplaceWorker) {
        stop(1.0);
        throw ParserWorkerError("The file parser could not be restarted.");
    }
    return response;
}

worker::Response ParserWorker::exchange(const worker::Request& request, std::stop_token stopToken,
                                        int file, std::uint32_t maxPayloadBytes) {
    throwIfCancelled(stopToken);
    if (pid_ < 0)
        start();
    const double deadline = monotonicSeconds() + options_.timeoutSeconds;
    try {
        worker::writeAll(socket_.get(), worker::encode(request), file);
        while (true) {
            if (stopToken.stop_requested()) {
                stop();
                throw Cancelled();
            }
            // Wait for the answer in short slices so a stop request is seen promptly; once it
            // starts to arrive, read it whole.
            double slice = std::min(deadline, monotonicSeconds() + kStopPollSeconds);
            pollfd entry{socket_.get(), POLLIN, 0};
            int ready = ::poll(&entry, 1,
                               std::max(0, static_cast<int>((slice - monotonicSeconds()) * 1000)));
            if (ready < 0 && errno != EINTR)
                throw std::system_error(errno, std::generic_category());
            if (ready <= 0) {
                if (monotonicSeconds() >= deadline) {
                    stop();
                    throw ParserWorkerError("The file parser did not finish within " +
                                            formatSeconds(options_.timeoutSeconds) + " seconds.");
                }
                continue;
            }
            try {
                auto response = worker::readResponse(socket_.get(), deadline, maxPayloadBytes);
                if (!response)
                    throw std::system_error(EPIPE, std::generic_category());
                return *response;
            } catch (const worker::TimedOut&) {
                // Part of an answer is lost with the time: the connection cannot be reused.
                stop();
                throw ParserWorkerError("The file parser did not finish within " +
                                        formatSeconds(options_.timeoutSeconds) + " seconds.");
            }
        }
    } catch (const std::system_error& error) {
        if (error.code() == std::errc::bad_message) {
            // A worker that answers outside the bounds is not trusted with another request.
            stop();
            throw ParserWorkerError("The file parser sent an answer Tamrel does not accept.");
        }
        // The exchange broke: most often the worker died on this file.
        int status = stop(1.0);
        throw ParserWorkerError(describeExit(status));
    }
}

} // namespace tamrel
