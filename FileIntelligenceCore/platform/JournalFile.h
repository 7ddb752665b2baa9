#pragma once

#include "common/Date.h"
#include "common/JsonFwd.h"
#include "common/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace tamrel {

// How JournalFile::append appends a change.
struct JournalAppending {
    // Bytes the disk must still hold past the line, kept for the file's next line (allocated
    // to it without changing its size): where the disk has no such room, the line is refused
    // as though it had not fit. Where the file system cannot keep room, nothing is kept.
    std::size_t keepRoom = 0;
    // The line follows the lines on disk even after changes that could not be written, their
    // owner knowing that it reads right without them; the next change still writes the
    // journal whole.
    bool afterRefused = false;
};

// One of Tamrel's journals on disk (the action journal, the cleanup journal): the compact JSON
// array of its records as last written whole, then one line per change recorded since, each
// appended and flushed to disk on its own. Recording a change costs the same however long the
// history is; the whole array is written again only when the journal is tidied or archived. A
// journal written whole is exactly the array, as every earlier Tamrel wrote it.
//
// A change cut short by a crash can only be the last line: reading tells it apart from damage.
// Not thread-safe; its owner serialises the calls.
class JournalFile {
public:
    // Performs one write (`write()`) of `text` to the journal, or throws instead. Tests replace
    // it to make writes fail or to act just before or after one; the default only writes.
    using WriteHook =
        std::function<void(std::string_view text, const std::function<void()>& write)>;

    struct Contents {
        std::string records;         // the array as text
        std::vector<Json> changes;   // each line after it, decoded
        std::uint64_t size = 0;      // bytes on disk
        bool cutShort = false;       // the last line was incomplete and is left out
        std::size_t changeBytes = 0; // bytes of the lines after the array
    };

    explicit JournalFile(std::string path, WriteHook hook = {});
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    const std::string& path() const { return path_; }

    // What the file holds, or nothing when there is none. A link, folder, pipe or device in its
    // place throws DamagedFileError; a file over `maximumSize` bytes std::system_error (EFBIG); a
    // line after the array that is not one JSON object, unless it is an incomplete last line,
    // DamagedFileError. The array itself is the owner's to decode.
    std::optional<Contents> read(std::size_t maximumSize);

    // Bytes on disk now; 0 without a file.
    std::uint64_t size() const;

    // Records one change (a line of compact JSON without line breaks) and flushes it to disk.
    // When the file is missing or is no longer the one this journal read or wrote (removed or
    // replaced behind its back), or when an earlier change could not be written (unless
    // `afterRefused`), `whole()` (every record, the change included) is written in its place
    // instead, so nothing recorded is ever only in memory once a write succeeds. The file keeps
    // mode 0600. Throws std::system_error; a change that failed may be left incomplete at the end,
    // which a later read leaves out.
    void append(std::string_view change, const std::function<std::string()>& whole,
                JournalAppending appending = {});

    // Writes `records` (the compact array) as the whole file, atomically and flushed, mode 0600.
    void replace(std::string_view records);

    // Makes the next change write the journal whole: what the file holds is no longer what its
    // owner would write (it settled the file's lines in memory and could not write the result).
    void writeWholeNext();

    // Gives the file a second, dated name beside it ("actions-20241201-101112.json", then
    // "…-2.json", never replacing a file) and returns that path; the journal keeps its own name
    // until the owner replaces it. Nothing when there is no file. Where the file system cannot
    // hold two names for one file, the file is moved to the dated name instead.
    std::optional<std::string> keepDatedCopy(Date now);

    // Moves the file to a dated name as keepDatedCopy names it; the journal is then missing.
    std::optional<std::string> moveToDatedName(Date now);

private:
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
    };
    std::optional<std::string> giveDatedName(Date now, bool keepOwnName);
    void write(std::string_view text, const std::function<void()>& perform);
    void remember();

    std::string path_;
    WriteHook hook_;
    UniqueFd appending_;
    // The file this journal last read or wrote; none once what it holds is not known (a failed
    // line that could not be cut off), so that the next change writes it whole.
    std::optional<Identity> ours_;
    // A change could not be written: the next one writes the journal whole.
    bool refused_ = false;
};

} // namespace tamrel
