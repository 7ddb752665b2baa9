#include "index/IndexTextFollowers.h"

#include <algorithm>

namespace tamrel {

void IndexTextFollowers::use(sqlite3* db, std::int64_t dataVersion,
                             const std::vector<std::string>& leading) {
    // Another connection's commit moves the data version; this connection's own writes (its
    // triggers' too) move its count of changes.
    const std::int64_t changes = sqlite3_total_changes64(db);
    if (db == db_ && dataVersion == dataVersion_ && changes == changes_ && leading == leading_)
        return;
    forget();
    db_ = db;
    dataVersion_ = dataVersion;
    changes_ = changes;
    leading_ = leading;
}

std::optional<IndexTextFollowers::Known> IndexTextFollowers::find(std::int64_t rowid) const {
    const auto byRowid = [](const Row& row, std::int64_t id) { return row.rowid < id; };
    const auto found = std::lower_bound(rows_.begin(), rows_.end(), rowid, byRowid);
    if (found == rows_.end() || found->rowid != rowid)
        return std::nullopt;
    return Known{{tokens_.data() + found->first, found->count}, found->whole};
}

void IndexTextFollowers::keep(std::int64_t rowid, const std::vector<std::string>& followers,
                              bool whole) {
    const auto byRowid = [](const Row& r, std::int64_t id) { return r.rowid < id; };
    const auto at = std::lower_bound(rows_.begin(), rows_.end(), rowid, byRowid);
    const auto count = static_cast<std::uint32_t>(followers.size());
    if (at != rows_.end() && at->rowid == rowid && count <= at->count) {
        // Learned again from more of the text: in the same place, when they fit.
        std::copy(followers.begin(), followers.end(), tokens_.begin() + at->first);
        at->count = count;
        at->whole = whole;
        return;
    }
    const bool known = at != rows_.end() && at->rowid == rowid;
    if (!known && rows_.size() >= kMostTexts)
        return;
    const Row row{rowid, static_cast<std::uint32_t>(tokens_.size()), count, whole};
    tokens_.insert(tokens_.end(), followers.begin(), followers.end());
    if (known)
        *at = row; // its earlier, fewer followers stay unused until the next forget
    else
        rows_.insert(at, row);
}

void IndexTextFollowers::forget() {
    rows_.clear();
    rows_.shrink_to_fit();
    tokens_.clear();
    tokens_.shrink_to_fit();
}

} // namespace tamrel
