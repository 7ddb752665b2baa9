#pragma once

#include "index/InternedText.h"
#include "index/LibraryRecord.h"

#include <cstddef>
#include <vector>

struct sqlite3_stmt;

namespace tamrel {

// Turns rows of the light library columns into records. Interning takes a lock; the few distinct
// roots and statuses of a read are found in the decoder's own small cache first, so one decoder
// serves one thread.
class LibraryRowDecoder {
public:
    // The light columns, in the order `decode` reads them: `files` as f, `file_changes` as c.
    static constexpr const char* kColumns =
        "f.rowid, f.path, f.name, f.kind, f.size, f.created, f.modified, f.indexed, c.status, "
        "c.source, c.checksum, c.root, c.downloaded, c.text_length";

    // The record in the current row of `statement`, its light columns starting at `first`.
    LibraryRecord decode(sqlite3_stmt* statement, int first);

private:
    InternedText interned(sqlite3_stmt* statement, int column);

    static constexpr std::size_t kCacheSize = 16;
    std::vector<InternedText> cache_;
    std::size_t next_ = 0;
};

} // namespace tamrel
