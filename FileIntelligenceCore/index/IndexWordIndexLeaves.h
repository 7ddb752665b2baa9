#pragma once

// Internal to the index store: what the word index would read to expand a prefix, known from its
// page directory alone.

#include <cstdint>
#include <optional>
#include <sqlite3.h>
#include <string_view>

namespace tamrel {

// How many leaf pages of the word index (`files_fts`) hold the terms that begin with `prefix` (a
// token as the word index's tokenizer writes it), summed over the index's segments. An upper
// bound: each segment counts the leaves where the range begins and ends, even when none of its
// terms is there. Reads the page directory only, never a leaf. Nothing when the read fails (the
// connection holds the error).
std::optional<std::int64_t> wordIndexLeavesFor(sqlite3* db, std::string_view prefix);

} // namespace tamrel
