#include "index/NameWordMatch.h"

#include "common/Unicode.h"
#include "index/IndexSearch.h"

#include <algorithm>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tamrel {

namespace {

// Whether `at` (a byte offset of `text`) starts a word: the text's start, or after a character
// that is neither a letter nor a digit.
bool startsWord(std::string_view text, std::size_t at) {
    if (at == 0)
        return true;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    std::size_t start = at - 1;
    while (start > 0 && (bytes[start] & 0xC0) == 0x80)
        --start; // back over the character's continuation bytes
    auto offset = static_cast<int32_t>(start);
    UChar32 before;
    U8_NEXT(bytes, offset, static_cast<int32_t>(at), before);
    return before < 0 || !u_isalnum(before);
}

bool hasWordStartingWith(std::string_view name, std::string_view word) {
    for (std::size_t at = name.find(word); at != std::string_view::npos;
         at = name.find(word, at + 1))
        if (startsWord(name, at))
            return true;
    return false;
}

} // namespace

bool nameHasWordsStartingWith(std::string_view name, const std::string& text) {
    const std::vector<std::string> words = searchWords(unicode::lowercased(text));
    if (words.empty())
        return false;
    const std::string folded = unicode::lowercased(name);
    return std::ranges::all_of(
        words, [&](const std::string& word) { return hasWordStartingWith(folded, word); });
}

void putNameWordMatchesFirst(std::vector<LibraryRecord>& records, const std::string& text) {
    if (searchWords(text).empty())
        return;
    std::ranges::stable_partition(records, [&](const LibraryRecord& record) {
        return nameHasWordsStartingWith(record.name, text);
    });
}

} // namespace tamrel
