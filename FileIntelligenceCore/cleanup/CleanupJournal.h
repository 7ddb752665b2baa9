#pragma once

#include "cleanup/CleanupReceipt.h"
#include "common/Date.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

// The file `cleanup-actions.json`: one compact JSON array of receipts, oldest first, at most
// 32 MiB, mode 0600, always replaced whole and durably.
class CleanupJournal {
public:
    // Writes `text` to `path` whole or not at all. Tests replace it to make saves fail.
    using Writer = std::function<void(const std::string& path, std::string_view text)>;

    static constexpr std::size_t maximumSize = 33'554'432;

    // `path` is kept standardized; no file is touched.
    explicit CleanupJournal(const std::string& path, Writer writer = {});

    const std::string& path() const { return path_; }

    // The folder that holds the journal.
    std::string folder() const;

    // Creates the journal's folder (and missing parents) with mode 0700; an existing folder is
    // left as it is. Throws std::system_error.
    void createFolder() const;

    // Every receipt on disk, in file order; empty when no file exists. A file over the limit
    // throws CleanupActionError; a read error throws std::system_error; a symbolic link, anything
    // but a regular file, and contents that do not decode as a list of receipts throw
    // DamagedFileError. Nothing is repaired.
    std::vector<CleanupReceipt> load() const;

    // The text `save` would write. Throws CleanupActionError when it exceeds the limit.
    static std::string encode(const std::vector<CleanupReceipt>& receipts);

    // Replaces the file with `receipts` (fsync'ed) and sets mode 0600. Over the limit nothing is
    // written and CleanupActionError is thrown; write errors throw std::system_error.
    void save(const std::vector<CleanupReceipt>& receipts) const;

    // Moves the current file aside to a dated name beside it
    // ("cleanup-actions-20241201-101112.json", mode 0600, never replacing a file) and starts an
    // empty journal. Returns the archive's path, or nothing when there was no file to archive.
    // Nothing is ever deleted.
    std::optional<std::string> archive(Date now) const;

private:
    std::string path_;
    Writer writer_;
};

} // namespace tamrel
