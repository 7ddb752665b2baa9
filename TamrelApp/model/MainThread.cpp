#include "model/MainThread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSocketNotifier>
#include <QThread>
#include <cerrno>
#include <deque>
#include <mutex>
#include <sys/eventfd.h>
#include <system_error>

namespace tamrel {

namespace {

using WorkPointer = std::unique_ptr<detail::MainThreadWork>;

// The work waiting for the main thread, and an eventfd that is written whenever work arrives.
// Work is taken in only while an application's event loop reads the queue.
class MainThreadQueue {
public:
    MainThreadQueue() : signal_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (signal_ < 0)
            throw std::system_error(errno, std::generic_category(), "eventfd");
    }

    int signal() const { return signal_; }

    // False (and `work` left with the caller) when no application reads the queue.
    bool push(WorkPointer& work) {
        {
            std::lock_guard guard(mutex_);
            if (!open_)
                return false;
            queue_.push_back(std::move(work));
        }
        wake();
        return true;
    }

    WorkPointer take() {
        std::lock_guard guard(mutex_);
        if (queue_.empty())
            return nullptr;
        WorkPointer work = std::move(queue_.front());
        queue_.pop_front();
        return work;
    }

    std::size_t pending() const {
        std::lock_guard guard(mutex_);
        return queue_.size();
    }

    void open() {
        std::lock_guard guard(mutex_);
        open_ = true;
    }

    // Stops taking work in and hands back what was still queued.
    std::deque<WorkPointer> close() {
        std::lock_guard guard(mutex_);
        open_ = false;
        return std::exchange(queue_, {});
    }

    // Only fails when the counter would overflow, and then the reader is woken anyway.
    void wake() { ::eventfd_write(signal_, 1); }
    void clearWake() {
        eventfd_t count = 0;
        ::eventfd_read(signal_, &count);
    }

private:
    const int signal_;
    mutable std::mutex mutex_;
    std::deque<WorkPointer> queue_;
    bool open_ = false;
};

// Never destroyed: threads of other libraries may still post while the process exits.
MainThreadQueue& mainThreadQueue() {
    static auto* queue = new MainThreadQueue;
    return *queue;
}

// Reads the queue from the main thread's event loop for as long as the application lives. The
// eventfd's notifier only schedules a pass, as an event this object posts to itself (the main
// thread to the main thread, so nothing crosses threads inside Qt): Qt delivers its posted events
// in the event loops that work may start too, where a notifier is not told again while its own
// signal runs.
class MainThreadReader final : public QObject {
public:
    MainThreadReader() {
        auto* notifier =
            new QSocketNotifier(mainThreadQueue().signal(), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] {
            mainThreadQueue().clearWake();
            schedulePass();
        });
        mainThreadQueue().open();
    }

    // Work that never ran goes with the application, here on the main thread, as Qt's own posted
    // events do; what its destruction posts is dropped.
    ~MainThreadReader() override { mainThreadQueue().close().clear(); }

    // One pass over the queue: the work queued when it began, oldest first. What that work posts
    // is left to the next pass, so work that posts again never starves the event loop. While
    // work runs with more behind it, a pass stays scheduled: should the work run an event loop of
    // its own, the rest runs inside it, still from the front of the queue, so the order holds.
    void runPass() {
        MainThreadQueue& queue = mainThreadQueue();
        for (std::size_t left = queue.pending(); left > 0; --left) {
            WorkPointer work = queue.take();
            if (!work)
                break;
            if (queue.pending() > 0)
                schedulePass();
            work->run();
        }
        if (queue.pending() > 0)
            schedulePass();
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() != passEventType())
            return QObject::event(event);
        passPosted_ = false;
        runPass();
        return true;
    }

private:
    static QEvent::Type passEventType() {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    void schedulePass() {
        if (passPosted_)
            return;
        passPosted_ = true;
        QCoreApplication::postEvent(this, new QEvent(passEventType()));
    }

    bool passPosted_ = false;
};

MainThreadReader* openReader = nullptr; // main thread only

void closeMainThreadReader() {
    delete openReader;
    openReader = nullptr;
}

// Runs inside each QCoreApplication's constructor, on the main thread; the queue closes as the
// application's destructor begins, while its event dispatcher still exists.
void openMainThreadReader() {
    openReader = new MainThreadReader;
    qAddPostRoutine(closeMainThreadReader);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(openMainThreadReader)

namespace detail {

void queueForMainThread(std::unique_ptr<MainThreadWork> work) {
    mainThreadQueue().push(work);
}

} // namespace detail

void runMainThreadWork() {
    const QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() != application->thread() || !openReader)
        return;
    openReader->runPass();
}

} // namespace tamrel
