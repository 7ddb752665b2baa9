#pragma once

#include "index/LibraryRecord.h"

#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

// True when every word of `text` (split at white space) begins a word of `name`, in any case: a
// word begins the name or follows a character that is neither a letter nor a digit. "lease"
// begins a word of "Lease agreement.pdf" and of "my-lease.txt", not of "release-notes.txt".
// Empty text begins no word.
bool nameHasWordsStartingWith(std::string_view name, const std::string& text);

// Moves the records whose names hold every word of `text` at a word's start ahead of the others;
// each part keeps its order.
void putNameWordMatchesFirst(std::vector<LibraryRecord>& records, const std::string& text);

} // namespace tamrel
