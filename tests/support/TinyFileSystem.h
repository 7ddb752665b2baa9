#pragma once

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tamrel::test {

// Runs `body` in a child process in which each of `mounts` is a tmpfs mounted at its folder (the
// folder of a later one may lie inside an earlier one), in a mount namespace of the child's own
// (and a user namespace of its own when it is not root), so nothing else ever sees the mounts and
// they go with the child. The child's failed checks are reported by the child as they happen; the
// result says whether it passed, or why the file systems could not be mounted (the caller skips
// then).
struct TmpfsMount {
    std::string folder;
    std::optional<std::size_t> bytes; // none: as large as tmpfs makes it
};

struct TinyFileSystemRun {
    std::optional<std::string> notMounted;
    bool passed = false;
};

namespace tiny_file_system {

inline bool writeWhole(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ::close(fd);
    return written;
}

// Mounts the file systems in the child; returns why it could not.
inline std::optional<std::string> mountIn(const std::vector<TmpfsMount>& mounts) {
    const std::string uid = std::to_string(::getuid());
    const std::string gid = std::to_string(::getgid());
    if (::geteuid() == 0) {
        if (::unshare(CLONE_NEWNS) != 0)
            return std::string("no mount namespace of its own: ") + std::strerror(errno);
    } else {
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return std::string("no user and mount namespaces of its own: ") + std::strerror(errno);
        // The same user inside as outside, so the files it makes are its own on both sides.
        if (!writeWhole("/proc/self/setgroups", "deny") ||
            !writeWhole("/proc/self/uid_map", uid + " " + uid + " 1") ||
            !writeWhole("/proc/self/gid_map", gid + " " + gid + " 1"))
            return std::string("the user namespace could not be mapped: ") + std::strerror(errno);
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("mounts could not be made private: ") + std::strerror(errno);
    for (const TmpfsMount& each : mounts) {
        const std::string options =
            (each.bytes ? "size=" + std::to_string(*each.bytes) + "," : std::string()) +
            "mode=0700";
        if ((::mkdir(each.folder.c_str(), 0700) != 0 && errno != EEXIST) ||
            ::mount("tamrel-test", each.folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.c_str()) != 0)
            return std::string("tmpfs could not be mounted at ") + each.folder + ": " +
                   std::strerror(errno);
    }
    return std::nullopt;
}

} // namespace tiny_file_system

inline TinyFileSystemRun runOnTinyFileSystems(const std::vector<TmpfsMount>& mounts,
                                              const std::function<void()>& body) {
    int reasons[2];
    if (::pipe2(reasons, O_CLOEXEC) != 0)
        return {std::string("no pipe: ") + std::strerror(errno)};
    const pid_t child = ::fork();
    if (child < 0)
        return {std::string("no child process: ") + std::strerror(errno)};
    if (child == 0) {
        ::close(reasons[0]);
        if (const auto reason = tiny_file_system::mountIn(mounts)) {
            [[maybe_unused]] const ssize_t said =
                ::write(reasons[1], reason->data(), reason->size());
            ::_exit(77);
        }
        body();
        ::_exit(testing::Test::HasFailure() ? 1 : 0);
    }
    ::close(reasons[1]);
    std::string reason;
    char buffer[256];
    for (ssize_t got; (got = ::read(reasons[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        reason.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(reasons[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        return {reason};
    return {std::nullopt, WIFEXITED(status) && WEXITSTATUS(status) == 0};
}

// Fills the file system that holds `folder` with the file `name` in it, up to the last byte, then
// frees `pages` whole pages of it again: what is left is those pages and the unused end of the
// last page of each other file.
inline void fillLeavingPages(const std::string& folder, const std::string& name,
                             std::size_t pages) {
    const std::string path = folder + "/" + name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << path << ": " << std::strerror(errno);
    const std::string block(4096, 'f');
    off_t size = 0;
    for (;;) {
        const ssize_t wrote = ::write(fd, block.data(), block.size());
        if (wrote <= 0)
            break;
        size += wrote;
    }
    const off_t page = ::sysconf(_SC_PAGESIZE);
    ASSERT_GE(size, off_t(pages) * page) << "the file system is smaller than the pages to leave";
    ASSERT_EQ(::ftruncate(fd, size - off_t(pages) * page), 0) << std::strerror(errno);
    ::close(fd);
}

// Where each line a run appended to a journal ends (`appended`, each line after its line break), as
// a count of bytes after the journal's history.
inline std::vector<std::size_t> lineEnds(const std::string& appended) {
    std::vector<std::size_t> ends;
    std::size_t start = 0;
    while (start < appended.size()) {
        std::size_t end = appended.find('\n', start + 1);
        if (end == std::string::npos)
            end = appended.size();
        ends.push_back(end);
        start = end;
    }
    return ends;
}

// Where the free space is made to end among the lines a run appends to a journal (`appended`, as
// a run with room enough wrote them): one byte before the end of each line (it is cut short), at
// its end and one byte after it, the same about the end of the room each line keeps for the
// run's stop (`stopRoom` bytes after it); and no room at all. Each is a count of bytes after the
// journal's history.
inline std::vector<std::size_t> roomsAmongLines(const std::string& appended, std::size_t stopRoom) {
    std::vector<std::size_t> rooms{0};
    for (const std::size_t end : lineEnds(appended))
        for (const std::size_t kept : {end, end + stopRoom})
            for (const std::size_t room : {kept - 1, kept, kept + 1})
                rooms.push_back(room);
    std::sort(rooms.begin(), rooms.end());
    rooms.erase(std::unique(rooms.begin(), rooms.end()), rooms.end());
    return rooms;
}

// The ends of the lines (`ends`, as a run with room enough wrote them) that a run with `room`
// bytes writes: each line of a run under way (all but its last) needs the room it keeps for the
// run's stop after it too, and a line refused ends the run.
inline std::vector<std::size_t> linesFitting(const std::vector<std::size_t>& ends, std::size_t room,
                                             std::size_t stopRoom) {
    std::vector<std::size_t> fitting;
    for (std::size_t line = 0; line < ends.size(); ++line) {
        const bool last = line + 1 == ends.size();
        if (ends[line] + (last ? 0 : stopRoom) > room)
            break;
        fitting.push_back(ends[line]);
    }
    return fitting;
}

inline std::size_t pageSize() {
    return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

// What one run with room for so many bytes after the journal's history did.
struct RunWithRoom {
    std::string appended;    // what it appended to the journal after the history
    bool stopped = false;    // it stopped, or could not begin, for want of room
    bool lostAnItem = false; // once the journal was read again, an item it moved had no entry
    // Why the run stopped, as its receipt said it when the run ended and each time the journal
    // was read again; nothing for a run that never began.
    std::vector<std::string> stopSaid;
};

// The size of a journal's history that ends `room % page` bytes before the end of its last page,
// after two whole pages, so that fillLeavingPages(…, room / page) leaves room for `room` bytes.
inline std::size_t historySizeLeaving(std::size_t room) {
    return 3 * pageSize() - room % pageSize();
}

// Reads the journal again on the disk still full, then once the user removed `filler`:
// `unaccounted` answers the items the journal read anew does not account for, each time none.
// Returns whether an item was lost once there was room.
inline bool lostOnFullDiskOrWithRoom(const std::string& filler,
                                     const std::function<std::vector<std::string>()>& unaccounted) {
    std::vector<std::string> lost;
    for (const bool madeRoom : {false, true}) {
        SCOPED_TRACE(madeRoom ? "room made" : "disk still full");
        if (madeRoom)
            ::unlink(filler.c_str());
        lost = unaccounted();
        EXPECT_EQ(lost, std::vector<std::string>{});
    }
    return !lost.empty();
}

// Puts back by hand, from the Trash at `trash`, each of `items` that is not where it was, so that
// the next run starts as the last one did.
inline void putBackFromTrash(const std::string& trash, const std::vector<std::string>& items) {
    for (const std::string& path : items) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) == 0)
            continue;
        const std::string name = path.substr(path.rfind('/') + 1);
        if (::rename((trash + "/files/" + name).c_str(), path.c_str()) == 0)
            ::unlink((trash + "/info/" + name + ".trashinfo").c_str());
    }
}

// Sweeps the free space through the lines a run appends to its journal, with `folder` on a tmpfs
// and `data` inside it on one of 16 pages, so the runs wait on no disk: six `items` are made by
// `makeItem`, then a run with room enough says where its lines end, and a run follows with the
// free space ending just before, at and just after each end and each end of the room a line
// keeps for the run's stop (`stopRoom`), and with no room at all. No run may lose an item; every
// run whose lines do not all fit with that room stops, and the others do not; a run that began
// and stopped appends its stop after its lines, and says that the disk is full, as its receipt
// and each reading of the journal after it tell (`stopSaid`). Each run's lines must be as long as
// the measured ones, or the free space would not end where each case means it to: the caller
// keeps whatever its lines record as long in every run, and each run shows it, writing whole the
// measured lines that fit in its room and no more. The test is skipped when the file systems
// cannot be mounted.
inline void sweepRoomsAmongJournalLines(const std::string& folder, const std::string& data,
                                        std::vector<std::string>& items,
                                        const std::function<std::string(int)>& makeItem,
                                        const std::function<RunWithRoom(std::size_t)>& runWithRoom,
                                        std::size_t stopRoom) {
    const std::size_t page = pageSize();
    const TinyFileSystemRun run =
        runOnTinyFileSystems({{folder, std::nullopt}, {data, 16 * page}}, [&] {
            for (int n = 0; n < 6; ++n)
                items.push_back(makeItem(n));
            const RunWithRoom roomEnough = runWithRoom(4 * page + stopRoom);
            const std::vector<std::size_t> ends = lineEnds(roomEnough.appended);
            const std::vector<std::size_t> rooms = roomsAmongLines(roomEnough.appended, stopRoom);
            ASSERT_GT(rooms.size(), 20u);
            ASSERT_FALSE(roomEnough.stopped);
            for (const std::size_t room : rooms) {
                SCOPED_TRACE("room for " + std::to_string(room) + " bytes");
                const RunWithRoom ran = runWithRoom(room);
                const std::vector<std::size_t> fitting = linesFitting(ends, room, stopRoom);
                const std::vector<std::size_t> written = lineEnds(ran.appended);
                const bool began = !fitting.empty();
                const bool stops = fitting.size() < ends.size();
                EXPECT_EQ(std::vector<std::size_t>(written.begin(),
                                                   written.begin() +
                                                       std::min(written.size(), fitting.size())),
                          fitting)
                    << "the run's lines are not as long as the measured ones";
                EXPECT_EQ(ran.stopped, stops);
                EXPECT_FALSE(ran.lostAnItem);
                if (began && stops) {
                    EXPECT_EQ(ran.stopSaid.size(), 3u);
                    for (const std::string& said : ran.stopSaid)
                        EXPECT_NE(said.find("The disk that holds Tamrel\u2019s data is full."),
                                  std::string::npos)
                            << said;
                    // Its stop follows the lines that fit, in the room the last of them kept.
                    ASSERT_EQ(written.size(), fitting.size() + 1) << ran.appended;
                    EXPECT_TRUE(ran.appended.substr(fitting.back()).starts_with("\n{\"stopped\""))
                        << ran.appended.substr(fitting.back());
                } else {
                    EXPECT_EQ(written, fitting);
                }
            }
        });
    if (run.notMounted)
        GTEST_SKIP() << "Small file systems could not be mounted for the test's folders: "
                     << *run.notMounted;
    EXPECT_TRUE(run.passed) << "the checks made on the small file systems failed (above)";
}

} // namespace tamrel::test
