#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <utility>

namespace tamrel {

namespace detail {
// Qt orders a queued call before its delivery with locks that ThreadSanitizer cannot see, since
// Qt is not built with it; builds with the sanitizer tell it about the hand-over. Elsewhere they
// do nothing.
void announceHandOver();
void acceptHandOver();
// The same for another queue whose lock the sanitizer cannot see (a Qt thread pool's), named by
// any address that stands for it.
void announceHandOver(const void* queue);
void acceptHandOver(const void* queue);
} // namespace detail

// Runs `work` later on the main thread, from its event loop, never inside the caller; safe from
// any thread, and whatever the caller wrote before is visible to `work`. Does nothing once the
// application is gone.
template <typename Work> void postToMainThread(Work&& work) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    detail::announceHandOver();
    QMetaObject::invokeMethod(
        application,
        [work = std::forward<Work>(work)]() mutable {
            detail::acceptHandOver();
            work();
        },
        Qt::QueuedConnection);
}

} // namespace tamrel
