#include "platform/JournalFile.h"

#include "common/AtomicFile.h"
#include "common/Json.h"
#include "common/OpenedFile.h"
#include "common/Paths.h"
#include "common/SystemError.h"
#include "platform/DamagedFile.h"
#include "platform/NoReplaceRename.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tamrel {

namespace {

constexpr mode_t kJournalMode = 0600;

std::string journalDateStamp(Date now) {
    std::time_t seconds = static_cast<std::time_t>(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// "name-<stamp>.ext", then "name-<stamp>-2.ext", …
std::string datedJournalName(const std::string& path, const std::string& stamp, int attempt) {
    const std::string name = paths::lastComponent(path);
    const std::string extension = paths::extension(name);
    const std::string stem =
        extension.empty() ? name : name.substr(0, name.size() - extension.size() - 1);
    const std::string suffix = extension.empty() ? "" : "." + extension;
    return paths::join(paths::parent(path),
                       stem + "-" + stamp + (attempt == 1 ? "" : "-" + std::to_string(attempt)) +
                           suffix);
}

} // namespace

JournalFile::JournalFile(std::string path, WriteHook hook)
    : path_(std::move(path)), hook_(std::move(hook)) {}

void JournalFile::write(std::string_view text, const std::function<void()>& perform) {
    if (hook_)
        hook_(text, perform);
    else
        perform();
}

void JournalFile::remember() {
    struct stat info {};
    if (::lstat(path_.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        ours_ = Identity{info.st_dev, info.st_ino};
    else
        ours_.reset();
}

std::optional<JournalFile::Contents> JournalFile::read(std::size_t maximumSize) {
    appending_.reset();
    ours_.reset();
    refused_ = false;
    struct stat info {};
    if (::lstat(path_.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throwErrno(path_);
    }
    if (!S_ISREG(info.st_mode))
        throw DamagedFileError(path_ + " is not a regular file.");
    std::string text;
    try {
        text = readFile(path_, maximumSize);
    } catch (const std::system_error& error) {
        // Replaced by something else between the look and the read.
        if (error.code() == std::errc::invalid_argument)
            throw DamagedFileError(path_ + " is not a regular file.");
        throw;
    }
    ours_ = Identity{info.st_dev, info.st_ino};

    Contents contents;
    contents.size = text.size();
    std::size_t end = text.find('\n');
    // The array Tamrel writes is one line and so ends its first line; anything else (an array
    // laid out over many lines by hand) is the array alone.
    const std::size_t last =
        text.find_last_not_of(" \t\r", end == std::string::npos ? end : end - 1);
    if (end != std::string::npos && (last == std::string::npos || text[last] != ']'))
        end = std::string::npos;
    contents.records = text.substr(0, end);
    while (end != std::string::npos) {
        const std::size_t start = end + 1;
        end = text.find('\n', start);
        const std::string_view line =
            std::string_view(text).substr(start, end == std::string::npos ? end : end - start);
        contents.changeBytes += line.size() + 1;
        Json change = Json::parse(line.begin(), line.end(), nullptr, /*allow_exceptions=*/false);
        if (change.is_object()) {
            contents.changes.push_back(std::move(change));
            continue;
        }
        // Each change is written with one write that a crash can cut short: only the last line
        // may be incomplete. Anything else is damage.
        if (end != std::string::npos)
            throw DamagedFileError(path_ + ": a recorded change could not be read.");
        contents.cutShort = true;
    }
    return contents;
}

std::uint64_t JournalFile::size() const {
    struct stat info {};
    if (::lstat(path_.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

void JournalFile::append(std::string_view change, const std::function<std::string()>& whole,
                         JournalAppending appending) {
    struct stat onDisk {};
    const bool present = ::lstat(path_.c_str(), &onDisk) == 0 && S_ISREG(onDisk.st_mode);
    if (!present || !ours_ || onDisk.st_dev != ours_->device || onDisk.st_ino != ours_->inode ||
        (refused_ && !appending.afterRefused)) {
        replace(whole());
        return;
    }
    if (!appending_) {
        appending_.reset(::open(path_.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC));
        if (!appending_)
            throwErrno(path_);
    }
    struct stat opened {};
    if (::fstat(appending_.get(), &opened) != 0)
        throwErrno(path_);
    if (opened.st_dev != ours_->device || opened.st_ino != ours_->inode) {
        appending_.reset();
        replace(whole());
        return;
    }
    if ((opened.st_mode & 07777) != kJournalMode && ::fchmod(appending_.get(), kJournalMode) != 0)
        throwErrno(path_);

    std::string line;
    line.reserve(change.size() + 1);
    line.append("\n").append(change);
    const int fd = appending_.get();
    const off_t before = opened.st_size;
    try {
        write(line, [&] {
            writeAll(fd, line, path_);
            if (::fdatasync(fd) != 0)
                throwErrno(path_);
            // The room is taken now, while the line is known to fit, so that the next line (a
            // run's stop) finds it on a disk that fills up; without it the line is cut off below,
            // which leaves its own room and the room kept after the line before.
            if (appending.keepRoom > 0 &&
                ::fallocate(fd, FALLOC_FL_KEEP_SIZE, before + off_t(line.size()),
                            off_t(appending.keepRoom)) != 0 &&
                (errno == ENOSPC || errno == EDQUOT))
                throwErrno(path_);
        });
    } catch (...) {
        // A line written in part would stand in the middle of the next one: cut it off. The
        // change it carried is then only in memory, and a shorter line after it could still fit
        // where it did not: the next change writes the journal whole, so nothing recorded in
        // memory is left out of the file once a write succeeds again.
        // Where even that fails, reading leaves the incomplete last line out until then, and no
        // line may follow it.
        if (::ftruncate(fd, before) != 0)
            ours_.reset();
        refused_ = true;
        throw;
    }
}

void JournalFile::replace(std::string_view records) {
    appending_.reset();
    write(records, [&] { writeFileAtomically(path_, records, kJournalMode); });
    remember();
    refused_ = false;
}

void JournalFile::writeWholeNext() {
    appending_.reset();
    ours_.reset();
}

std::optional<std::string> JournalFile::giveDatedName(Date now, bool keepOwnName) {
    struct stat info {};
    if (::lstat(path_.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throwErrno(path_);
    }
    const std::string stamp = journalDateStamp(now);
    for (int attempt = 1;; ++attempt) {
        const std::string dated = datedJournalName(path_, stamp, attempt);
        if (keepOwnName) {
            if (::link(path_.c_str(), dated.c_str()) == 0) {
                setRegularFileMode(dated, kJournalMode);
                return dated;
            }
            if (errno != EEXIST) {
                // A file system that holds one name per file: the journal moves instead.
                keepOwnName = false;
                --attempt;
                continue;
            }
        } else {
            try {
                renameNoReplace(path_, dated);
                appending_.reset();
                ours_.reset();
                setRegularFileMode(dated, kJournalMode);
                return dated;
            } catch (const std::system_error& error) {
                if (error.code() != std::errc::file_exists)
                    throw;
            }
        }
        if (attempt >= 1000)
            throwSystemError(dated, EEXIST);
    }
}

std::optional<std::string> JournalFile::keepDatedCopy(Date now) {
    return giveDatedName(now, true);
}

std::optional<std::string> JournalFile::moveToDatedName(Date now) {
    return giveDatedName(now, false);
}

} // namespace tamrel
