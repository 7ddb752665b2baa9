/*
 * Carries quit signals from the signal handler to the event loop through a process-wide pipe. The
 * handler writes a byte, the notifier wakes `readSignals`, and that calls `quit_` in ordinary
 * code, where locks and allocation are allowed.
 */
#include "integration/QuitSignals.h"

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace tamrel {
namespace {

constexpr std::array<int, 3> kQuitSignals = {SIGTERM, SIGINT, SIGHUP};

// The pipe's ends; the handler may touch nothing else.
int quitPipe[2] = {-1, -1};

void onQuitSignal(int number) {
    // The write may change errno under the code the signal interrupted.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a request to quit.
    [[maybe_unused]] const ssize_t written = ::write(quitPipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> quit, QObject* parent)
    : QObject(parent), quit_(std::move(quit)) {
    // The pipe is non-blocking so that a full one can't stall the handler and `readSignals` can
    // stop at an empty one. A second object finds the pipe taken and stays without a notifier.
    if (quitPipe[0] >= 0 || ::pipe2(quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(quitPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &QuitSignals::readSignals);
    struct sigaction action {};
    action.sa_handler = &onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kQuitSignals)
        ::sigaction(number, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    if (!notifier_)
        return;
    // Default actions come back before the pipe closes, or a signal would write to a closed
    // descriptor.
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : kQuitSignals)
        ::sigaction(number, &action, nullptr);
    delete notifier_;
    ::close(quitPipe[0]);
    ::close(quitPipe[1]);
    quitPipe[0] = quitPipe[1] = -1;
}

void QuitSignals::readSignals() {
    unsigned char bytes[16];
    bool received = false;
    // Drains the pipe, so signals that arrived together cause one quit.
    while (::read(quitPipe[0], bytes, sizeof bytes) > 0)
        received = true;
    if (received && quit_)
        quit_();
}

} // namespace tamrel

#include "moc_QuitSignals.cpp"
