#include "desktop/FolderChangeMonitor.h"

#include "common/Paths.h"
#include "index/FileEventPolicy.h"

#include <algorithm>
#include <cassert>

namespace tamrel {

// Owns the watch; lives on the queue. Batches from the source and the debounce's notification
// hold it weakly, so they do nothing once the monitor is gone. It does not own the queue: its
// last reference goes in a task on that queue, and a queue cannot end itself.
class FolderChangeMonitor::Worker : public std::enable_shared_from_this<Worker> {
public:
    Worker(const std::shared_ptr<SerialQueue>& queue, std::shared_ptr<FolderEventSource> source,
           std::function<void()> onChange)
        : queue_(queue.get()), queueRef_(queue), source_(std::move(source)),
          onChange_(std::move(onChange)) {}

    void start(const std::vector<std::string>& paths) {
        assert(queue_->isCurrent());
        std::vector<std::string> list = normalizedList(paths);
        if (watching_ && list == watchedPaths_)
            return;
        stop();
        if (list.empty())
            return;
        watchedPaths_ = list;

        std::weak_ptr<Worker> weak = weak_from_this();
        std::weak_ptr<SerialQueue> queue = queueRef_;
        FolderEventSource::Watch watch;
        watch.roots = list;
        watch.deliver = [weak, queue](std::vector<FolderEvent> batch) {
            if (auto target = queue.lock())
                target->post([weak, batch = std::move(batch)] {
                    if (auto worker = weak.lock())
                        worker->receive(batch);
                });
        };
        watch.descend = [list](const std::string& folder) { return worthWatching(folder, list); };
        // A source that cannot start leaves the list set but nothing running, so the next start,
        // even with the same folders, tries again.
        watching_ = source_->start(std::move(watch));
    }

    void stop() {
        assert(queue_->isCurrent());
        if (pending_) {
            queue_->cancel(*pending_);
            pending_.reset();
        }
        if (watching_) {
            source_->stop();
            watching_ = false;
        }
        watchedPaths_.clear();
    }

private:
    // A folder is worth watching when an event on it could pass, or when a watched folder lies
    // below it (a folder inside a hidden one may still be connected on its own).
    static bool worthWatching(const std::string& folder, const std::vector<std::string>& list) {
        using namespace FileEventPolicy;
        if (requiresRescan(folder, EventFlag::itemCreated | EventFlag::itemIsDir, list))
            return true;
        return std::any_of(list.begin(), list.end(), [&](const std::string& watched) {
            return paths::isInside(watched, folder);
        });
    }

    void receive(const std::vector<FolderEvent>& batch) {
        if (!watching_)
            return; // a batch of a watch that has ended since
        for (const FolderEvent& event : batch) {
            if (FileEventPolicy::requiresRescan(event.path, event.flags, watchedPaths_)) {
                changed();
                return;
            }
        }
    }

    // A trailing debounce: the report goes out once no passing event came for a quiet second.
    void changed() {
        if (pending_)
            queue_->cancel(*pending_);
        std::weak_ptr<Worker> weak = weak_from_this();
        pending_ = queue_->postAfter(kQuietSeconds, [weak] {
            if (auto worker = weak.lock())
                worker->onChange_();
        });
    }

    SerialQueue* queue_;
    std::weak_ptr<SerialQueue> queueRef_;
    std::shared_ptr<FolderEventSource> source_;
    std::function<void()> onChange_;
    std::vector<std::string> watchedPaths_;
    bool watching_ = false;
    std::optional<SerialQueue::TaskId> pending_;
};

FolderChangeMonitor::FolderChangeMonitor(std::shared_ptr<SerialQueue> queue,
                                         std::shared_ptr<FolderEventSource> source,
                                         std::function<void()> onChange)
    : queue_(std::move(queue)),
      worker_(std::make_shared<Worker>(queue_, std::move(source), std::move(onChange))) {}

FolderChangeMonitor::~FolderChangeMonitor() {
    // The task holds the worker until the watch has ended on the queue. A queue owned by nobody
    // else runs that task as it goes.
    queue_->post([worker = std::move(worker_)] { worker->stop(); });
    queue_.reset();
}

void FolderChangeMonitor::start(std::vector<std::string> paths) {
    queue_->post([worker = worker_, paths = std::move(paths)] { worker->start(paths); });
}

void FolderChangeMonitor::stop() {
    queue_->post([worker = worker_] { worker->stop(); });
}

std::vector<std::string>
FolderChangeMonitor::normalizedList(const std::vector<std::string>& paths) {
    std::vector<std::string> list;
    list.reserve(paths.size());
    for (const std::string& path : paths)
        list.push_back(FileEventPolicy::normalize(path));
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
    return list;
}

} // namespace tamrel
