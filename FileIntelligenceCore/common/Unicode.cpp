/*
 * Wraps ICU for UTF-8 text: most functions convert to an ICU string, apply one operation and
 * convert back. Case mapping uses the root locale, so results do not vary with the user's
 * language. lowercased, caseFolded and graphemePrefix have ASCII shortcuts that must agree with
 * what the ICU route would give. Where a normalizer or break iterator cannot be had, the functions
 * return a simpler result instead of throwing.
 */
#include "common/Unicode.h"

#include "common/IcuText.h"

#include <algorithm>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

namespace tamrel::unicode {
namespace {

using icutext::fromUtf8;
using icutext::toUtf8;

std::string normalize(std::string_view text, bool compose) {
    UErrorCode status = U_ZERO_ERROR;
    // Both instances are shared and owned by ICU, so they are not deleted here. On failure the
    // text comes back unchanged.
    const icu::Normalizer2* normalizer = compose ? icu::Normalizer2::getNFCInstance(status)
                                                 : icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status))
        return std::string(text);
    icu::UnicodeString result = normalizer->normalize(fromUtf8(text), status);
    return U_FAILURE(status) ? std::string(text) : toUtf8(result);
}

} // namespace

bool isValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    int32_t offset = 0;
    while (offset < length) {
        UChar32 c;
        // The macro moves offset past one sequence and sets c negative when it is ill-formed, such
        // as a lone 0x80 byte. Empty text never enters the loop and counts as valid.
        U8_NEXT(bytes, offset, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

std::string lowercased(std::string_view text) {
    bool ascii = true;
    for (char c : text)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        std::string lower(text);
        for (char& c : lower)
            c = asciiLower(c);
        return lower;
    }
    // Under the root locale "I" becomes "i" even on a Turkish system, where the local rules give a
    // dotless letter.
    return toUtf8(fromUtf8(text).toLower(icu::Locale::getRoot()));
}

std::string caseFolded(std::string_view text) {
    // ASCII is already composed and folds to its lower case, so this shortcut gives the same
    // result as the route below.
    if (std::all_of(text.begin(), text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string folded(text);
        for (char& c : folded)
            c = asciiLower(c);
        return folded;
    }
    // Folding can leave a composed letter decomposed ("ǰ"), so the result is composed again.
    return nfc(toUtf8(fromUtf8(nfc(text)).foldCase()));
}

std::string uppercased(std::string_view text) {
    // The result can be longer than the input: "ß" becomes "SS".
    return toUtf8(fromUtf8(text).toUpper(icu::Locale::getRoot()));
}

std::string capitalized(std::string_view text) {
    // Words are runs of letters and digits; the first character of each is upper-cased, the
    // rest lower-cased.
    icu::UnicodeString source = fromUtf8(text);
    icu::UnicodeString result;
    bool inWord = false;
    for (int32_t i = 0; i < source.length();) {
        UChar32 c = source.char32At(i);
        // Characters beyond U+FFFF take two UTF-16 units, so the step depends on the character.
        i += U16_LENGTH(c);
        // Any other character ends the word, while a digit continues it: "my-file2a" becomes
        // "My-File2a".
        bool wordCharacter = u_isalnum(c);
        icu::UnicodeString piece(c);
        if (wordCharacter && !inWord)
            piece.toUpper(icu::Locale::getRoot());
        else if (wordCharacter)
            piece.toLower(icu::Locale::getRoot());
        result += piece;
        inWord = wordCharacter;
    }
    return toUtf8(result);
}

std::string nfc(std::string_view text) {
    return normalize(text, true);
}
std::string nfd(std::string_view text) {
    return normalize(text, false);
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    // Identical bytes skip the normalizing. Otherwise "é" as one code point equals "e" followed by
    // U+0301, as both decompose to the same sequence.
    return a == b || nfd(a) == nfd(b);
}

std::size_t graphemeCount(std::string_view text) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    icu::UnicodeString source = fromUtf8(text);
    // Without break rules the count falls back to code points, so a letter and its combining mark
    // count as two.
    if (U_FAILURE(status))
        return static_cast<std::size_t>(source.countChar32());
    iterator->setText(source);
    std::size_t count = 0;
    // Each next() returns the end of one cluster, and the start at 0 is not counted, so empty text
    // gives 0.
    for (int32_t end = iterator->next(); end != icu::BreakIterator::DONE; end = iterator->next())
        ++count;
    return count;
}

std::string_view graphemePrefix(std::string_view text, std::size_t limit) {
    // A character takes at least one byte, so a text of at most `limit` bytes is whole.
    if (text.size() <= limit)
        return text;
    // Most long texts begin in ASCII, where every character stands alone but CR LF, which is one.
    // Only a character beyond ASCII may join the one before it (a combining mark), so the cut is
    // left to the break rules when one follows it or comes before it.
    std::size_t asciiEnd = 0;
    std::size_t asciiCharacters = 0;
    const auto isAscii = [&](std::size_t i) { return static_cast<unsigned char>(text[i]) < 0x80; };
    while (asciiCharacters < limit && asciiEnd < text.size() && isAscii(asciiEnd)) {
        asciiEnd +=
            text[asciiEnd] == '\r' && asciiEnd + 1 < text.size() && text[asciiEnd + 1] == '\n' ? 2
                                                                                               : 1;
        ++asciiCharacters;
    }
    // Reached only when CR LF pairs made an ASCII text longer in bytes than in characters, as its
    // size is above the limit.
    if (asciiEnd == text.size())
        return text;
    // With limit 3, "abcd" is cut to "abc" here. In "abc" followed by U+0301 the next byte is not
    // ASCII, so the break rules decide and keep the mark with the "c".
    if (asciiCharacters == limit && isAscii(asciiEnd))
        return text.substr(0, asciiEnd);
    UErrorCode status = U_ZERO_ERROR;
    // The UText reads the caller's bytes in place, so a long text is not converted for a short
    // prefix.
    std::unique_ptr<UText, decltype(&utext_close)> utext(
        utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status),
        &utext_close);
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return text.substr(0, limit);
    iterator->setText(utext.get(), status);
    if (U_FAILURE(status))
        return text.substr(0, limit);
    // Break positions over a UTF-8 UText are byte offsets.
    int32_t end = 0;
    for (std::size_t count = 0; count < limit; ++count) {
        int32_t next = iterator->next();
        // The text ran out before the limit, so it is returned whole.
        if (next == icu::BreakIterator::DONE)
            return text;
        end = next;
    }
    return text.substr(0, static_cast<std::size_t>(end));
}

std::string trimmed(std::string_view text) {
    icu::UnicodeString source = fromUtf8(text);
    int32_t start = 0;
    int32_t end = source.length();
    while (start < end && u_hasBinaryProperty(source.char32At(start), UCHAR_WHITE_SPACE))
        start += U16_LENGTH(source.char32At(start));
    // Stepping back by code point keeps surrogate pairs whole, and the bound on start leaves text
    // of white space alone empty.
    while (end > start) {
        int32_t last = source.moveIndex32(end, -1);
        if (!u_hasBinaryProperty(source.char32At(last), UCHAR_WHITE_SPACE))
            break;
        end = last;
    }
    // The temporary substring shares the buffer of source, so it is converted before source goes
    // away.
    return toUtf8(source.tempSubStringBetween(start, end));
}

bool isHiddenCodePoint(char32_t c) {
    const auto point = static_cast<UChar32>(c);
    const auto type = static_cast<UCharCategory>(u_charType(point));
    // The categories alone would miss fillers such as U+3164, which is classed as a letter but is
    // default ignorable.
    return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR || type == U_LINE_SEPARATOR ||
           type == U_PARAGRAPH_SEPARATOR ||
           u_hasBinaryProperty(point, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) ||
           u_hasBinaryProperty(point, UCHAR_BIDI_CONTROL);
}

} // namespace tamrel::unicode
