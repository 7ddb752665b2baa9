#pragma once

#include "desktop/FolderEventSource.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tamrel {

// Folder change events from Linux inotify. inotify watches one folder per watch, so the source
// watches every folder below the roots, adds watches for folders as they appear, never follows
// symbolic links and leaves out folders the owner does not want (`descend`). Events are gathered
// for `latencySeconds` after the first one and delivered as one batch.
//
// inotify cannot ignore the process's own writes, so everything below the `ignored` folders
// (Tamrel's data directory, the Trash) is neither watched nor reported. Lost track becomes a
// rescan event: a queue overflow, a folder that could not be watched, a root that went away.
// When the kernel's per-user watch limit (fs.inotify.max_user_watches) runs out, `onWatchLimit`
// is called once per start, the folders left unwatched are covered by a rescan event now and
// one every `fallbackRescanSeconds` while the watch lasts. Running out of inotify instances
// (fs.inotify.max_user_instances) is met the same way, with no folder watched.
class InotifyEventSource final : public FolderEventSource {
public:
    struct Options {
        std::vector<std::string> ignored;
        double latencySeconds = 1.0;
        double fallbackRescanSeconds = 600.0;
        // Most watches to hold, below the kernel's own limit (0: only the kernel's); meeting it
        // counts as running out of watches.
        std::size_t watchLimit = 0;
        std::function<void()> onWatchLimit;
    };

    explicit InotifyEventSource(Options options);
    ~InotifyEventSource() override;
    InotifyEventSource(const InotifyEventSource&) = delete;
    InotifyEventSource& operator=(const InotifyEventSource&) = delete;

    bool start(Watch watch) override;
    void stop() override;

    // Folders watched right now (for tests and the bench).
    std::size_t watchCount() const;
    // Whether the per-user watch limit was met during the current watch.
    bool reachedWatchLimit() const { return limitReached_; }

private:
    void run();
    void readEvents(std::vector<FolderEvent>& batch);
    // Watches `folder` and every folder below it that is worth watching.
    void watchTree(const std::string& folder, std::vector<FolderEvent>& batch);
    bool addWatch(const std::string& folder, std::vector<FolderEvent>& batch);
    void forgetTree(const std::string& folder);
    // A folder moved within the watched tree keeps its watches (inotify watches folders, not
    // paths); only the paths they stand for change, for the folder and everything below it.
    void moveTree(const std::string& from, const std::string& to, std::vector<FolderEvent>& batch);
    void folderMovedIn(const std::string& to, std::vector<FolderEvent>& batch);
    void settleDepartures();
    bool isIgnored(const std::string& path) const;
    bool isRoot(const std::string& path) const;

    Options options_;
    Watch watch_;
    int inotify_ = -1;
    int wake_ = -1; // eventfd that ends the reader's wait
    std::thread reader_;
    std::atomic<bool> limitReached_{false};

    mutable std::mutex mutex_;                     // guards the two maps for watchCount()
    std::unordered_map<int, std::string> folders_; // watch descriptor → folder
    std::map<std::string, int> descriptors_;       // folder → watch descriptor
    // Folders moved away whose arrival has not been read yet, by the move's cookie.
    std::unordered_map<std::uint32_t, std::string> departures_;
};

} // namespace tamrel
