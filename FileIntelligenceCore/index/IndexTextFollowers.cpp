#include "index/IndexTextFollowers.h"

namespace tamrel {

void IndexTextFollowers::use(sqlite3* db, std::int64_t dataVersion,
                             const std::vector<std::string>& leading) {
    // Another connection's commit moves the data version; this connection's own writes (its
    // triggers' too) move its count of changes.
    const std::int64_t changes = sqlite3_total_changes64(db);
    if (db == db_ && dataVersion == dataVersion_ && changes == changes_ && leading == leading_)
        return;
    entries_.clear();
    db_ = db;
    dataVersion_ = dataVersion;
    changes_ = changes;
    leading_ = leading;
}

const IndexTextFollowers::Entry* IndexTextFollowers::find(std::int64_t rowid) const {
    const auto found = entries_.find(rowid);
    return found == entries_.end() ? nullptr : &found->second;
}

} // namespace tamrel
