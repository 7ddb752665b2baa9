#include "cleanup/CleanupJournal.h"

#include "cleanup/CleanupActionError.h"
#include "common/AtomicFile.h"
#include "common/Json.h"
#include "common/OpenedFile.h"
#include "common/Paths.h"
#include "common/SystemError.h"
#include "platform/DamagedFile.h"
#include "platform/NoReplaceRename.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>

namespace tamrel {

namespace {

std::string archiveStamp(Date now) {
    std::time_t seconds = static_cast<std::time_t>(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

} // namespace

CleanupJournal::CleanupJournal(const std::string& path, Writer writer)
    : path_(paths::standardize(path)), writer_(std::move(writer)) {
    if (!writer_)
        writer_ = [](const std::string& target, std::string_view text) {
            writeFileAtomically(target, text, 0600);
        };
}

std::string CleanupJournal::folder() const {
    return paths::parent(path_);
}

void CleanupJournal::createFolder() const {
    createDirectories(folder(), 0700, false);
}

std::vector<CleanupReceipt> CleanupJournal::load() const {
    struct stat status {};
    if (::lstat(path_.c_str(), &status) != 0) {
        if (errno == ENOENT)
            return {};
        throwErrno(path_);
    }
    // A full history is archived by the caller; a link, folder or pipe in the journal's place is
    // damaged, as unreadable contents are, and kept aside.
    if (S_ISREG(status.st_mode) && static_cast<std::uint64_t>(status.st_size) > maximumSize)
        throw CleanupActionError::invalid(cleanup_text::historyUnavailable);

    std::string text;
    try {
        text = readOwnFile(path_, maximumSize);
    } catch (const DamagedFileError&) {
        // Grown past the limit between the look and the read: still a full history.
        if (::lstat(path_.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            static_cast<std::uint64_t>(status.st_size) > maximumSize)
            throw CleanupActionError::invalid(cleanup_text::historyUnavailable);
        throw;
    }
    try {
        return Json::parse(text).get<std::vector<CleanupReceipt>>();
    } catch (const Json::exception& error) {
        throw DamagedFileError(path_ + ": the cleanup history could not be read (" +
                               jsonErrorText(error) + ").");
    }
}

std::string CleanupJournal::encode(const std::vector<CleanupReceipt>& receipts) {
    std::string text = Json(receipts).dump();
    if (text.size() > maximumSize)
        throw CleanupActionError::invalid(cleanup_text::historyFull);
    return text;
}

void CleanupJournal::save(const std::vector<CleanupReceipt>& receipts) const {
    std::string text = encode(receipts);
    writer_(path_, text);
    setRegularFileMode(path_, 0600);
}

std::optional<std::string> CleanupJournal::archive(Date now) const {
    struct stat status {};
    if (::lstat(path_.c_str(), &status) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throwErrno(path_);
    }
    if (!S_ISREG(status.st_mode))
        throw CleanupActionError::invalid(cleanup_text::historyUnavailable);

    std::string name = paths::lastComponent(path_);
    std::string extension = paths::extension(name);
    std::string stem =
        extension.empty() ? name : name.substr(0, name.size() - extension.size() - 1);
    std::string suffix = extension.empty() ? "" : "." + extension;
    std::string base = paths::join(folder(), stem + "-" + archiveStamp(now));

    std::string archived;
    for (int attempt = 1;; ++attempt) {
        archived = base + (attempt == 1 ? "" : "-" + std::to_string(attempt)) + suffix;
        try {
            renameNoReplace(path_, archived);
            break;
        } catch (const std::system_error& error) {
            if (error.code() != std::errc::file_exists || attempt >= 1000)
                throw;
        }
    }
    setRegularFileMode(archived, 0600);
    // Writing the empty journal also syncs the folder, which makes the rename above durable.
    save({});
    return archived;
}

} // namespace tamrel
