#pragma once

// Internal to the index store: a second read-only connection to the index, on which a search
// tests part of its candidates while the store's own connection tests the rest.

#include "index/IndexStore.h"
#include "index/IndexWordMatcher.h"

#include <memory>
#include <sqlite3.h>
#include <string>

namespace tamrel {

class IndexStore::SearchHelper {
public:
    // Opens the index at `path` for reading, through the whole-file map, with the functions and
    // tables a search's SQL calls; its word test asks `matcher()`. Throws when it cannot.
    explicit SearchHelper(const std::string& path);
    ~SearchHelper();
    SearchHelper(const SearchHelper&) = delete;
    SearchHelper& operator=(const SearchHelper&) = delete;

    sqlite3* db() const { return db_; }
    IndexWordMatcher& matcher() { return *matcher_; }

private:
    sqlite3* db_ = nullptr;
    std::unique_ptr<IndexWordMatcher> matcher_;
};

} // namespace tamrel
