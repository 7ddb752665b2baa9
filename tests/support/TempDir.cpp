/*
 * Gives a test its own uniquely named folder and puts files, folders and links in it. The
 * constructor settles the resolved root, which stays unchanged afterwards; the helpers reach their
 * targets through operator/, which joins a relative path to that root. Setup steps that fail
 * throw, while the destructor passes over errors and removes what it can.
 */
#include "support/TempDir.h"

#include "common/AtomicFile.h"
#include "common/Paths.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrel::test {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp replaces the X's in place, so `pattern` then holds
    // the real name.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/tamrel-test-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    // Resolve links (a /tmp that is a link) so paths compare equal to what the code resolves.
    path_ = paths::resolveSymlinks(pattern);
}

TempDir::~TempDir() {
    std::error_code error;
    // Make everything writable first so read-only fixtures can be removed too.
    for (auto it = std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        // The mode changes before increment() descends, so a folder without read permission can
        // still be entered. Links are left out because chmod would follow them and change folders
        // outside this one.
        if (it->is_directory(error) && !it->is_symlink(error))
            ::chmod(it->path().c_str(), 0700);
    }
    ::chmod(path_.c_str(), 0700);
    std::filesystem::remove_all(path_, error);
}

std::string TempDir::operator/(std::string_view relative) const {
    return paths::join(path_, relative);
}

std::string TempDir::createFile(std::string_view relative, std::string_view data,
                                std::optional<Date> modified) const {
    std::string full = *this / relative;
    std::filesystem::create_directories(paths::parent(full));
    std::ofstream out(full, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Closing flushes the buffer, so the check below also catches a write that fails only then.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + full);
    // Set after the close, since a later write would replace the time.
    if (modified)
        setModified(relative, *modified);
    return full;
}

std::string TempDir::createFolder(std::string_view relative) const {
    std::string full = *this / relative;
    std::filesystem::create_directories(full);
    return full;
}

std::string TempDir::createSymlink(std::string_view relative, const std::string& target) const {
    std::string full = *this / relative;
    std::filesystem::create_directories(paths::parent(full));
    if (::symlink(target.c_str(), full.c_str()) != 0)
        throw std::runtime_error("cannot link " + full);
    return full;
}

void TempDir::setModified(std::string_view relative, Date modified) const {
    std::string full = *this / relative;
    timespec times[2];
    times[0].tv_sec = static_cast<time_t>(modified);
    // The fraction becomes nanoseconds: 12.25 gives 12 s and 250000000 ns.
    times[0].tv_nsec = static_cast<long>((modified - static_cast<double>(times[0].tv_sec)) * 1e9);
    times[1] = times[0];
    if (::utimensat(AT_FDCWD, full.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        throw std::runtime_error("cannot set time of " + full);
}

std::string TempDir::read(std::string_view relative) const {
    return readFile(*this / relative);
}

bool TempDir::exists(std::string_view relative) const {
    struct stat info {};
    // lstat does not follow links, so a dangling link exists too.
    return ::lstat((*this / relative).c_str(), &info) == 0;
}

} // namespace tamrel::test
