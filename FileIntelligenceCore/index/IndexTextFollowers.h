#pragma once

// Internal to the index store: what a phrase search ending in a short prefix learned about each
// text it read, kept while the index stays as it was, so a later search with the same leading
// tokens (the next letter typed, the next page) decides those texts without reading them again.

#include <cstdint>
#include <sqlite3.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace tamrel {

class IndexTextFollowers {
public:
    // What one text holds after the leading tokens.
    struct Entry {
        std::vector<std::string> followers; // distinct tokens that follow them
        bool whole = false; // every follower in the whole text; else only the part read
    };

    // The most followers kept for one text; a text with more is read again when none of them
    // begins with the prefix.
    static constexpr std::size_t kMostPerText = 8;

    // Starts using the entries learned for `leading` on `db` as it is now (its data version and
    // its own changes, read inside the search's read transaction); forgets them when any of it
    // differs from when they were learned.
    void use(sqlite3* db, std::int64_t dataVersion, const std::vector<std::string>& leading);

    const Entry* find(std::int64_t rowid) const;
    void keep(std::int64_t rowid, Entry entry) { entries_[rowid] = std::move(entry); }
    void forget() { entries_.clear(); }

private:
    sqlite3* db_ = nullptr;
    std::int64_t dataVersion_ = -1;
    std::int64_t changes_ = -1;
    std::vector<std::string> leading_;
    std::unordered_map<std::int64_t, Entry> entries_;
};

} // namespace tamrel
