/*
 * Turns raw inotify records into batches of FolderEvent on one reader thread. start() opens the
 * descriptors and launches run(), which first watches the trees below the roots, then sleeps in
 * poll() until a record, a deadline or stop() wakes it. readEvents() translates the records and
 * keeps the watches in step with folders that appear, move or vanish. Two maps tie watch
 * descriptors to folder paths in both directions and must change together; the reader changes them
 * under the mutex so that watchCount() can be called from elsewhere, and stop() clears them once
 * that thread has ended.
 */
#include "desktop/InotifyEventSource.h"

#include "common/Paths.h"
#include "index/FileEventPolicy.h"
#include "platform/DirectoryWalker.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace tamrel {
namespace {

using Clock = std::chrono::steady_clock;
namespace Flag = FileEventPolicy::EventFlag;

// IN_ONLYDIR and IN_DONT_FOLLOW make adding a watch fail when a folder was swapped for a file or a
// symbolic link after it was seen; addWatch() meets that as ENOTDIR. IN_EXCL_UNLINK ends events
// for files that are deleted but still open.
constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE |
                                     IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                     IN_MOVE_SELF | IN_DONT_FOLLOW | IN_ONLYDIR | IN_EXCL_UNLINK;

// Lost track of part of the tree: the owner must rescan everything.
constexpr std::uint32_t kLostTrack = Flag::mustScanSubDirs | Flag::userDropped;

// Both halves of a move become itemRenamed, so the flags alone do not tell the old path from the
// new one. A new folder, IN_CREATE | IN_ISDIR, becomes itemIsDir | itemCreated.
std::uint32_t itemFlags(std::uint32_t mask) {
    std::uint32_t flags = (mask & IN_ISDIR) ? Flag::itemIsDir : Flag::itemIsFile;
    if (mask & IN_CREATE)
        flags |= Flag::itemCreated;
    if (mask & IN_DELETE)
        flags |= Flag::itemRemoved;
    if (mask & IN_ATTRIB)
        flags |= Flag::itemInodeMetaMod;
    if (mask & (IN_MOVED_FROM | IN_MOVED_TO))
        flags |= Flag::itemRenamed;
    if (mask & (IN_MODIFY | IN_CLOSE_WRITE))
        flags |= Flag::itemModified;
    return flags;
}

// The result is a poll() timeout, where -1 waits without limit.
int millisecondsUntil(std::optional<Clock::time_point> deadline) {
    if (!deadline)
        return -1;
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    // The cast cuts off fractions, so 0.4 ms left would become 0 and poll() would spin until the
    // deadline; adding 1 sleeps just past it. A deadline 5 ms gone gives -4, which is raised to 0
    // and not taken for "no limit".
    return static_cast<int>(std::clamp<long long>(left + 1, 0, INT_MAX));
}

Clock::duration seconds(double value) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(value));
}

} // namespace

InotifyEventSource::InotifyEventSource(Options options) : options_(std::move(options)) {
    // Event paths are compared with these folders as text, so both need the same standardized
    // form.
    for (std::string& folder : options_.ignored)
        folder = paths::standardize(folder);
}

InotifyEventSource::~InotifyEventSource() {
    stop();
}

bool InotifyEventSource::start(Watch watch) {
    stop();
    if (watch.roots.empty())
        return false;
    // Opened before the inotify instance because stop() needs it to end the reader even when no
    // instance could be had.
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_ < 0)
        return false;
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Out of inotify instances (fs.inotify.max_user_instances) or descriptors: nothing can be
    // watched, which is running out of watches from the first folder on.
    if (inotify_ < 0 && errno != EMFILE && errno != ENFILE) {
        ::close(wake_);
        wake_ = -1;
        return false;
    }
    // The reader uses watch_ without a lock, so it must be complete before the thread starts and
    // stay unchanged until stop() has joined it.
    watch_ = std::move(watch);
    limitReached_ = inotify_ < 0;
    // The folders are watched on the new thread, so a true result does not mean that the watches
    // are already in place.
    reader_ = std::thread([this] { run(); });
    return true;
}

// Joins the reader, so it must not be called from a callback that runs on that thread, such as
// `deliver`.
void InotifyEventSource::stop() {
    if (!reader_.joinable())
        return;
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wake_, &one, sizeof one);
    // The descriptors may be closed and the maps cleared only after the join, since the reader
    // uses them until it ends.
    reader_.join();
    if (inotify_ >= 0)
        ::close(inotify_);
    ::close(wake_);
    inotify_ = wake_ = -1;
    std::lock_guard lock(mutex_);
    folders_.clear();
    descriptors_.clear();
    departures_.clear();
}

std::size_t InotifyEventSource::watchCount() const {
    std::lock_guard lock(mutex_);
    return folders_.size();
}

void InotifyEventSource::run() {
    ::pthread_setname_np(::pthread_self(), "tamrel-inotify");
    std::vector<FolderEvent> batch;
    std::optional<Clock::time_point> batchDue;
    std::optional<Clock::time_point> fallbackDue;

    // No instance could be opened: limitReached_ is already set, so the watchTree() calls below
    // add nothing and the loop runs on its timers alone.
    if (inotify_ < 0) {
        if (options_.onWatchLimit)
            options_.onWatchLimit();
        batch.push_back({watch_.roots.front(), kLostTrack});
    }
    for (const std::string& root : watch_.roots)
        watchTree(root, batch);

    while (true) {
        // Set by the first event and not moved by later ones, so a steady stream of changes cannot
        // put off delivery for ever.
        if (!batch.empty() && !batchDue)
            batchDue = Clock::now() + seconds(options_.latencySeconds);
        if (limitReached_ && !fallbackDue)
            fallbackDue = Clock::now() + seconds(options_.fallbackRescanSeconds);
        std::optional<Clock::time_point> due = batchDue;
        if (fallbackDue && (!due || *fallbackDue < *due))
            due = fallbackDue;

        // poll() skips a negative descriptor and leaves its revents at 0, so the wait also works
        // while inotify_ is -1.
        pollfd fds[2] = {{wake_, POLLIN, 0}, {inotify_, POLLIN, 0}};
        int ready = ::poll(fds, 2, millisecondsUntil(due));
        if (ready < 0 && errno != EINTR)
            return;
        if (fds[0].revents != 0)
            return; // stop() asked us to end; an undelivered batch no longer matters
        if (fds[1].revents != 0)
            readEvents(batch);

        const auto now = Clock::now();
        // The rescan event joins the current batch. If none was waiting, it is delivered one
        // latency later: with the default options about 601 seconds after the timer was set.
        if (fallbackDue && now >= *fallbackDue) {
            batch.push_back({watch_.roots.front(), kLostTrack});
            fallbackDue = now + seconds(options_.fallbackRescanSeconds);
        }
        if (batchDue && now >= *batchDue) {
            if (!batch.empty())
                watch_.deliver(std::move(batch));
            // A moved-from vector has an unspecified content; clearing it makes it surely empty
            // for the next round.
            batch.clear();
            batchDue.reset();
        }
    }
}

// Reads until the queue is empty, since only then can settleDepartures() tell which moves have no
// second half.
void InotifyEventSource::readEvents(std::vector<FolderEvent>& batch) {
    alignas(inotify_event) char buffer[64 * 1024];
    while (true) {
        ssize_t length = ::read(inotify_, buffer, sizeof buffer);
        if (length <= 0) {
            settleDepartures(); // EAGAIN: drained
            return;
        }
        for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // Records vary in length with the name that follows them. Stepping on at once lets
            // each `continue` below go to the next record.
            at += sizeof(inotify_event) + event->len;

            // An overflow record carries the descriptor -1, so it has to be handled before the
            // lookup by descriptor.
            if (event->mask & IN_Q_OVERFLOW) {
                batch.push_back({watch_.roots.front(), kLostTrack | Flag::kernelDropped});
                continue;
            }
            std::string folder;
            {
                std::lock_guard lock(mutex_);
                auto found = folders_.find(event->wd);
                if (found == folders_.end())
                    continue; // a watch forgotten since
                folder = found->second;
            }
            if (event->mask & IN_IGNORED) {
                // The kernel dropped the watch: its folder went away or its file system did.
                std::lock_guard lock(mutex_);
                folders_.erase(event->wd);
                // The path may already belong to a newer watch. If a folder watched as 5 is
                // deleted, made again and watched as 9, the late record for 5 must not remove the
                // entry for 9.
                if (auto known = descriptors_.find(folder);
                    known != descriptors_.end() && known->second == event->wd)
                    descriptors_.erase(known);
                if (isRoot(folder))
                    batch.push_back({folder, Flag::rootChanged});
                continue;
            }
            // The maps stay as they are here because the kernel sends IN_IGNORED after an unmount,
            // and that record cleans them.
            if (event->mask & IN_UNMOUNT) {
                batch.push_back({folder, Flag::unmount});
                continue;
            }
            if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                // Below a root, the parent's own event tells of it.
                if (isRoot(folder))
                    batch.push_back({folder, Flag::rootChanged});
                continue;
            }
            // A record without a name is about the watched folder itself, for example a change of
            // its attributes.
            std::string path = event->len > 0 ? paths::join(folder, event->name) : folder;
            if (isIgnored(path))
                continue;
            if (event->mask & IN_ISDIR) {
                if (event->mask & IN_MOVED_FROM) {
                    // Renaming /a/x to /a/y gives two records with the same cookie: this one keeps
                    // /a/x, and the IN_MOVED_TO one finds it and passes both paths to moveTree().
                    departures_[event->cookie] = path;
                } else if (event->mask & IN_MOVED_TO) {
                    if (auto departed = departures_.find(event->cookie);
                        departed != departures_.end()) {
                        moveTree(departed->second, path, batch);
                        departures_.erase(departed);
                    } else {
                        // With no departure under this cookie, the folder came from a place that
                        // is not watched or is ignored, so its tree has no watches yet.
                        folderMovedIn(path, batch);
                    }
                } else if ((event->mask & IN_CREATE) && watch_.descend(path)) {
                    // The kernel reports nothing from inside a folder without a watch, and
                    // subfolders may already have been made in it, so the whole tree is walked.
                    watchTree(path, batch);
                }
            }
            batch.push_back({std::move(path), itemFlags(event->mask)});
        }
    }
}

void InotifyEventSource::settleDepartures() {
    // The kernel queues both halves of a move together, so a departure still alone once the
    // queue is drained went somewhere we do not watch (or somewhere we ignore).
    for (const auto& [cookie, folder] : departures_)
        forgetTree(folder);
    departures_.clear();
}

void InotifyEventSource::watchTree(const std::string& folder, std::vector<FolderEvent>& batch) {
    // The folder is watched before it is listed: a subfolder made in between then shows up in the
    // listing, in an event or in both, and adding it twice does no harm.
    if (isIgnored(folder) || !addWatch(folder, batch))
        return;
    try {
        walkDirectory(
            folder, {},
            [&](const WalkEntry& entry) {
                if (!entry.isDirectory())
                    return WalkAction::proceed;
                if (isIgnored(entry.path) || !watch_.descend(entry.path))
                    return WalkAction::skipChildren;
                // Once the limit is met each further attempt would fail too, so the walk ends; any
                // other failure costs only this branch.
                if (!addWatch(entry.path, batch))
                    return limitReached_ ? WalkAction::stop : WalkAction::skipChildren;
                return WalkAction::proceed;
            },
            [](const std::string&) {});
    } catch (const std::exception&) {
        // The folder went away while we looked: its parent's event reports that.
    }
}

bool InotifyEventSource::addWatch(const std::string& folder, std::vector<FolderEvent>& batch) {
    // Also what keeps onWatchLimit to one call per start, as the flag is cleared only in start().
    if (limitReached_)
        return false;
    int descriptor = -1;
    // Setting errno as the kernel would sends the configured limit through the same branch as the
    // real one.
    if (options_.watchLimit > 0 && folders_.size() >= options_.watchLimit)
        errno = ENOSPC; // only this thread changes the maps, so reading the size needs no lock
    else
        descriptor = ::inotify_add_watch(inotify_, folder.c_str(), kWatchMask);
    if (descriptor < 0) {
        if (errno == ENOSPC) {
            limitReached_ = true;
            if (options_.onWatchLimit)
                options_.onWatchLimit();
            batch.push_back({folder, kLostTrack});
        } else if (isRoot(folder)) {
            // A root has no watched parent to report its absence, so it is reported here. Below a
            // root, ENOENT and ENOTDIR mean that the folder has just gone or been replaced, and
            // they pass silently.
            batch.push_back({folder, Flag::rootChanged});
        } else if (errno != ENOENT && errno != ENOTDIR) {
            batch.push_back({folder, kLostTrack}); // unreadable, say: its changes go unseen
        }
        return false;
    }
    std::lock_guard lock(mutex_);
    // inotify returns the existing descriptor for a folder it already watches. Dropping the old
    // path first keeps one path per descriptor.
    if (auto known = folders_.find(descriptor); known != folders_.end())
        descriptors_.erase(known->second); // the same folder under another path
    folders_[descriptor] = folder;
    descriptors_[folder] = descriptor;
    return true;
}

// Takes the mutex itself, which is not recursive, so callers must not hold it.
void InotifyEventSource::forgetTree(const std::string& folder) {
    std::lock_guard lock(mutex_);
    auto forget = [&](std::map<std::string, int>::iterator it) {
        ::inotify_rm_watch(inotify_, it->second);
        // Removing a watch makes the kernel queue an IN_IGNORED record. With the entry gone,
        // readEvents() skips that record and any others still queued for this descriptor.
        folders_.erase(it->second);
        return descriptors_.erase(it);
    };
    if (auto exact = descriptors_.find(folder); exact != descriptors_.end())
        forget(exact);
    // Folders below sort together after the prefix (names such as "folder-x" sort before it).
    const std::string prefix = paths::rootPrefix(folder);
    for (auto it = descriptors_.lower_bound(prefix);
         it != descriptors_.end() && it->first.starts_with(prefix);)
        it = forget(it);
}

void InotifyEventSource::moveTree(const std::string& from, const std::string& to,
                                  std::vector<FolderEvent>& batch) {
    if (from == to)
        return;
    // The new name decides: a tree that is no longer wanted loses its watches, and one that was
    // left alone so far is walked as if new.
    if (!watch_.descend(to)) {
        forgetTree(from); // moved to a name we leave alone, such as a hidden one
        return;
    }
    bool watched;
    {
        std::lock_guard lock(mutex_);
        watched = descriptors_.contains(from);
    }
    if (!watched) {
        folderMovedIn(to, batch); // it was left alone under its old name
        return;
    }
    forgetTree(to); // an empty folder the move replaced
    std::lock_guard lock(mutex_);
    std::vector<std::pair<std::string, int>> moved;
    auto take = [&](std::map<std::string, int>::iterator it) {
        // Keeps only the part below the moved folder: with `from` /a/x and `to` /a/y, /a/x/b
        // leaves "/b" and becomes /a/y/b. The folder itself leaves an empty rest.
        moved.emplace_back(it->first.substr(from.size()), it->second);
        return descriptors_.erase(it);
    };
    if (auto exact = descriptors_.find(from); exact != descriptors_.end())
        take(exact);
    const std::string prefix = paths::rootPrefix(from);
    for (auto it = descriptors_.lower_bound(prefix);
         it != descriptors_.end() && it->first.starts_with(prefix);)
        it = take(it);
    // The descriptors are unchanged, so records still queued for them now resolve to the new
    // paths.
    for (const auto& [rest, descriptor] : moved) {
        std::string folder = to + rest;
        folders_[descriptor] = folder;
        descriptors_[std::move(folder)] = descriptor;
    }
}

void InotifyEventSource::folderMovedIn(const std::string& to, std::vector<FolderEvent>& batch) {
    if (watch_.descend(to))
        watchTree(to, batch);
}

bool InotifyEventSource::isIgnored(const std::string& path) const {
    return std::any_of(
        options_.ignored.begin(), options_.ignored.end(),
        [&](const std::string& folder) { return paths::isSameOrInside(path, folder); });
}

bool InotifyEventSource::isRoot(const std::string& path) const {
    // An exact text comparison, so it relies on the roots being standardized.
    return std::find(watch_.roots.begin(), watch_.roots.end(), path) != watch_.roots.end();
}

} // namespace tamrel
