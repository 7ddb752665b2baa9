#pragma once

// Internal to the index store: what a phrase search ending in a short prefix learned about each
// text it read, kept while the index stays as it was, so a later search with the same leading
// tokens (the next letter typed, the next page) decides those texts without reading them again.

#include <cstdint>
#include <optional>
#include <span>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace tamrel {

class IndexTextFollowers {
public:
    // What one text holds after the leading tokens: distinct tokens that follow them, all of
    // the whole text's when `whole`, else only those of the part read.
    struct Known {
        std::span<const std::string> followers;
        bool whole = false;
    };

    // The most followers kept for one text; a text with more is read again when none of them
    // begins with the prefix.
    static constexpr std::size_t kMostPerText = 8;
    // The most texts remembered at once: leading tokens that many texts hold (a common word)
    // would otherwise keep tens of megabytes; the texts past it are read again each time.
    static constexpr std::size_t kMostTexts = 32768;

    // Starts using what was learned for `leading` on `db` as it is now (its data version and its
    // own changes, read inside the search's read transaction); forgets it when any of that
    // differs from when it was learned.
    void use(sqlite3* db, std::int64_t dataVersion, const std::vector<std::string>& leading);

    std::optional<Known> find(std::int64_t rowid) const;
    void keep(std::int64_t rowid, const std::vector<std::string>& followers, bool whole);
    void forget();

private:
    struct Row {
        std::int64_t rowid;
        std::uint32_t first; // in tokens_
        std::uint32_t count;
        bool whole;
    };

    sqlite3* db_ = nullptr;
    std::int64_t dataVersion_ = -1;
    std::int64_t changes_ = -1;
    std::vector<std::string> leading_;
    // In row id order; the rows of one search come in that order, so each is added at the end.
    std::vector<Row> rows_;
    std::vector<std::string> tokens_; // each row's followers, one after another
};

} // namespace tamrel
