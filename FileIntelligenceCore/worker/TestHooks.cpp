#include "worker/TestHooks.h"

#include <fcntl.h>
#include <signal.h>
#include <string_view>
#include <unistd.h>

namespace tamrel::worker {

void applyTestHook(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return;
    char buffer[32] = {};
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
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

} // namespace tamrel::worker
