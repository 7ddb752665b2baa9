#pragma once

#include <string>
#include <string_view>

// Unicode helpers over ICU. Strings are UTF-8.
namespace tamrel::unicode {

bool isValidUtf8(std::string_view text);

// The one lower-casing of the core: full Unicode lower case mapping (locale-independent root
// rules). ASCII text, by far the most common (names, extensions, schemes), has only A-Z changed
// without going through ICU.
std::string lowercased(std::string_view text);
// Full Unicode upper case mapping (locale-independent root rules).
std::string uppercased(std::string_view text);

// One byte of `lowercased` for ASCII text: A-Z become a-z, every other byte stays. For comparing
// without allocating.
constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The one case folding of Tamrel, for comparing texts without regard to letter case: full Unicode
// case folding ("Straße" and "STRASSE" fold alike) of the composed text, composed again, so that
// composition does not matter either. ASCII text has only A-Z changed.
std::string caseFolded(std::string_view text);

// First letter of each word upper case, the rest lower case ("pdf" -> "Pdf", "hello world" ->
// "Hello World").
std::string capitalized(std::string_view text);

// Canonical composition (NFC) and decomposition (NFD).
std::string nfc(std::string_view text);
std::string nfd(std::string_view text);

// True when two strings are canonically equivalent.
bool canonicallyEqual(std::string_view a, std::string_view b);

// Number of user-perceived characters (extended grapheme clusters).
std::size_t graphemeCount(std::string_view text);

// The first `limit` user-perceived characters of valid UTF-8 `text` (the whole text when it has
// no more), as a view into it.
std::string_view graphemePrefix(std::string_view text, std::size_t limit);

// Removes leading and trailing white space and newlines (Unicode White_Space).
std::string trimmed(std::string_view text);

// True for a code point that is not drawn as a character of its own: controls (Cc), format
// characters (Cf, among them the bidi controls), line and paragraph separators, and the default
// ignorable code points (zero-width and filler characters).
bool isHiddenCodePoint(char32_t c);

} // namespace tamrel::unicode
