/*
 * Answers a question with the records whose text contains each of its terms, and cuts an excerpt
 * out of each around the earliest match. The query is split into terms, and both public entry
 * points feed their records through one shared collector, which tests a lower-cased copy of the
 * text first and folds the text only for records that pass. Folding keeps a map of offsets, so a
 * match in the folded text leads back to the original bytes. One grapheme iterator serves a whole
 * call and holds only the text it was given last.
 */
#include "index/EvidenceRetriever.h"

#include "common/Unicode.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>
#include <unordered_set>

namespace tamrel {
namespace {

constexpr std::array<std::string_view, 47> kStopWords = {
    "a",     "an",   "the",  "and",  "or",   "of",   "in",    "on",       "to",        "for",
    "from",  "is",   "are",  "was",  "were", "what", "where", "when",     "how",       "why",
    "which", "does", "do",   "did",  "my",   "me",   "i",     "we",       "our",       "about",
    "find",  "show", "tell", "say",  "says", "file", "files", "document", "documents", "please",
    "it",    "that", "this", "with", "by",   "have", "has"};

bool isWordCharacter(UChar32 c) {
    // Marks count as part of a word, so an accent stored as a separate combining character does
    // not split it.
    return (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Full lower-casing followed by canonical composition, so that canonically equivalent texts
// compare equal byte for byte.
std::string lowerComposed(std::string_view text) {
    // Composition leaves ASCII unchanged, so plain text skips that pass.
    if (isAscii(text))
        return unicode::lowercased(text);
    return unicode::nfc(unicode::lowercased(text));
}

// Grapheme-cluster boundaries of a UTF-8 text, in byte offsets, without copying the text. The
// text must outlive every call after `setText`.
class Graphemes {
public:
    Graphemes() {
        UErrorCode status = U_ZERO_ERROR;
        iterator_.reset(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            iterator_.reset();
    }
    ~Graphemes() { utext_close(text_); }
    Graphemes(const Graphemes&) = delete;
    Graphemes& operator=(const Graphemes&) = delete;

    void setText(std::string_view text) {
        text_size_ = text.size();
        // Once the iterator is lost it stays lost: boundaries then fall back to code points, and
        // isBoundary accepts any offset.
        if (!iterator_)
            return;
        UErrorCode status = U_ZERO_ERROR;
        // Passing the previous UText back in reuses it; the first call passes null and gets a new
        // one, which the destructor closes.
        text_ = utext_openUTF8(text_, text.data(), static_cast<int64_t>(text.size()), &status);
        if (U_SUCCESS(status))
            iterator_->setText(text_, status);
        if (U_FAILURE(status))
            iterator_.reset();
    }

    bool isBoundary(std::size_t offset) {
        if (offset == 0 || offset == text_size_)
            return true;
        return !iterator_ || iterator_->isBoundary(static_cast<int32_t>(offset));
    }

    // Every boundary from 0 to the end of the text, both included.
    std::vector<std::size_t> boundaries(std::string_view text) {
        setText(text);
        std::vector<std::size_t> result;
        if (!iterator_) {
            for (std::size_t offset = 0; offset < text.size(); ++offset)
                if ((static_cast<unsigned char>(text[offset]) & 0xc0) != 0x80)
                    result.push_back(offset);
            result.push_back(text.size());
            return result;
        }
        // Between two ASCII characters there is always a boundary, except inside CR LF; the
        // break rules are asked only where a non-ASCII character is involved.
        const auto ascii = [&](std::size_t i) {
            return static_cast<unsigned char>(text[i]) < 0x80;
        };
        std::size_t offset = 0;
        result.push_back(0);
        while (offset < text.size()) {
            std::size_t next;
            // In "e", U+0301, "a" (bytes 0 to 3) the "e" has a non-ASCII neighbour, so the rules
            // are asked and give 3; the final "a" takes the short way to 4. The result is 0, 3, 4.
            if (ascii(offset) && (offset + 1 == text.size() || ascii(offset + 1)))
                next =
                    (text[offset] == '\r' && offset + 1 < text.size() && text[offset + 1] == '\n')
                        ? offset + 2
                        : offset + 1;
            else
                next = static_cast<std::size_t>(iterator_->following(static_cast<int32_t>(offset)));
            // The iterator reports the end as -1, which the cast turns into a huge value. Clamping
            // it, and any answer that does not advance, guarantees that the loop ends.
            if (next <= offset || next > text.size())
                next = text.size();
            result.push_back(next);
            offset = next;
        }
        return result;
    }

private:
    std::unique_ptr<icu::BreakIterator> iterator_;
    UText* text_ = nullptr;
    std::size_t text_size_ = 0;
};

void removeNonspacingMarks(icu::UnicodeString& text) {
    icu::UnicodeString kept;
    for (int32_t i = 0; i < text.length();) {
        UChar32 c = text.char32At(i);
        i += U16_LENGTH(c);
        if (u_charType(c) != U_NON_SPACING_MARK)
            kept.append(c);
    }
    text = kept;
}

// The case- and diacritic-free form of one grapheme cluster: decomposed, marks removed, case
// folded (full folding, so "ß" meets "ss").
void appendFolded(std::string_view grapheme, std::string& out) {
    // A lone ASCII character has no marks to lose, so it needs only lower-casing and avoids the
    // costly conversion to UTF-16.
    if (grapheme.size() == 1 && static_cast<unsigned char>(grapheme[0]) < 0x80) {
        out += unicode::asciiLower(grapheme[0]);
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(grapheme.data(), static_cast<int32_t>(grapheme.size())));
    if (U_SUCCESS(status))
        text = nfd->normalize(text, status);
    removeNonspacingMarks(text);
    text.foldCase(U_FOLD_CASE_DEFAULT);
    // Folding may yield text that is not decomposed, so both steps run again to leave the same
    // form for equivalent input.
    if (U_SUCCESS(status))
        text = nfd->normalize(text, status);
    removeNonspacingMarks(text);
    text.toUTF8String(out);
}

// A text folded grapheme by grapheme, with the offsets at which each grapheme starts in the
// original and in the folded text (one extra entry for the end).
struct FoldedText {
    std::string folded;
    std::vector<std::size_t> originalStarts;
    std::vector<std::size_t> foldedStarts;
};

// For "Élan" the original starts are 0, 2, 3, 4, 5, because "É" takes two bytes, while the starts
// in the folded "elan" are 0, 1, 2, 3, 4. Both lists have the same length, so one index names the
// same grapheme in each. A grapheme made only of nonspacing marks folds to nothing and shares its
// folded start with the next one.
FoldedText fold(std::string_view text, Graphemes& graphemes) {
    FoldedText result;
    result.originalStarts = graphemes.boundaries(text);
    result.folded.reserve(text.size());
    result.foldedStarts.reserve(result.originalStarts.size());
    for (std::size_t i = 0; i + 1 < result.originalStarts.size(); ++i) {
        result.foldedStarts.push_back(result.folded.size());
        std::size_t start = result.originalStarts[i];
        appendFolded(text.substr(start, result.originalStarts[i + 1] - start), result.folded);
    }
    result.foldedStarts.push_back(result.folded.size());
    return result;
}

// True when `term` occurs in `text` starting and ending on grapheme boundaries.
bool containsWholeGraphemes(const std::string& text, const std::string& term, Graphemes& graphemes,
                            bool& textSet) {
    for (std::size_t pos = text.find(term); pos != std::string::npos;
         pos = text.find(term, pos + 1)) {
        // The iterator is given the text only when a first candidate turns up, so records without
        // a byte match never pay for it. The flag is shared by the terms of one record and must
        // start false for the next.
        if (!textSet) {
            graphemes.setText(text);
            textSet = true;
        }
        if (graphemes.isBoundary(pos) && graphemes.isBoundary(pos + term.size()))
            return true;
    }
    return false;
}

// Index of the grapheme at which the first whole-grapheme occurrence of `term` starts in the
// folded text.
std::optional<std::size_t> firstGrapheme(const FoldedText& text, const std::string& term) {
    const auto& starts = text.foldedStarts;
    for (std::size_t pos = text.folded.find(term); pos != std::string::npos;
         pos = text.folded.find(term, pos + 1)) {
        // Where graphemes share a folded start, this picks the last of them, the one that has
        // text. With starts 0, 1, 1, 2 and a match at 1, the answer is grapheme 2, not the empty
        // grapheme 1.
        auto begin = std::upper_bound(starts.begin(), starts.end(), pos);
        if (begin == starts.begin() || *(begin - 1) != pos)
            continue;
        // The end must fall on a grapheme too: "stras" matches the folded "strasse" of "Straße" at
        // 0 but ends at 5, between the starts 4 and 6 around "ß", and is passed over.
        if (!std::binary_search(starts.begin(), starts.end(), pos + term.size()))
            continue;
        return static_cast<std::size_t>(begin - 1 - starts.begin());
    }
    return std::nullopt;
}

bool newerFirst(const EvidenceCitation& a, const EvidenceCitation& b) {
    if (a.file.modifiedAt != b.file.modifiedAt)
        return a.file.modifiedAt > b.file.modifiedAt;
    return a.file.path < b.file.path;
}

} // namespace

std::vector<std::string> EvidenceRetriever::terms(std::string_view query) {
    const std::unordered_set<std::string_view> stopWords(kStopWords.begin(), kStopWords.end());
    std::string lowered = unicode::lowercased(query);
    std::vector<std::string> result;
    // Stop words are compared in lower case and before composition. Of "Where is the lease for
    // Oslo?" only "lease" and "oslo" get as far as the length test.
    auto keep = [&](std::string_view piece) {
        if (piece.empty() || stopWords.contains(piece) ||
            unicode::graphemeCount(piece) < kMinimumTermLength)
            return;
        // Composed like the record text in lowerComposed, since the two are compared byte for
        // byte.
        result.push_back(unicode::nfc(piece));
    };
    const auto* bytes = reinterpret_cast<const uint8_t*>(lowered.data());
    int32_t length = static_cast<int32_t>(lowered.size());
    int32_t pieceStart = 0;
    for (int32_t offset = 0; offset < length;) {
        int32_t start = offset;
        UChar32 c;
        U8_NEXT(bytes, offset, length, c);
        // Ill-formed UTF-8 gives a negative value and separates words, as a space would.
        if (c < 0 || !isWordCharacter(c)) {
            keep(std::string_view(lowered).substr(pieceStart, start - pieceStart));
            pieceStart = offset;
        }
    }
    // The last word has no separator after it, so it is kept here.
    keep(std::string_view(lowered).substr(pieceStart));
    // Sorting brings repeated words together for removal. The order of the query is lost, which
    // does not matter because a record must contain all the terms.
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

namespace {

// The citations of the records that `walk` hands to its visitor. When `ordered`, the records come
// newest first (path ascending among equal dates), so once the list is full no later record can
// enter it and the visitor asks `walk` to stop.
template <typename Walk>
std::vector<EvidenceCitation> collect(std::string_view query, Walk walk, bool ordered,
                                      const std::stop_token& stop) {
    if (stop.stop_requested())
        return {};
    const std::vector<std::string> wanted = EvidenceRetriever::terms(query);
    // A query of nothing but stop words or short pieces finds nothing; without this exit, the test
    // for all terms would pass for any text.
    if (wanted.empty())
        return {};

    Graphemes graphemes;
    std::vector<std::string> foldedTerms;
    // Terms are folded grapheme by grapheme, exactly as the text is, so that the two forms can be
    // compared.
    for (const std::string& term : wanted) {
        std::string folded;
        std::vector<std::size_t> bounds = graphemes.boundaries(term);
        for (std::size_t i = 0; i + 1 < bounds.size(); ++i)
            appendFolded(std::string_view(term).substr(bounds[i], bounds[i + 1] - bounds[i]),
                         folded);
        foldedTerms.push_back(std::move(folded));
    }

    std::vector<EvidenceCitation> citations;
    bool cancelled = false;
    walk([&](const FileRecord& record) {
        if (stop.stop_requested()) {
            cancelled = true;
            return false;
        }
        if (record.content.empty())
            return true;
        const std::string lowered = lowerComposed(record.content);
        bool textSet = false;
        // Accents still count here: "resume" does not find a text that holds only "résumé". The
        // folded search below merely places the excerpt, so in a text with both words an earlier
        // "résumé" can set its start.
        bool hasAll = std::all_of(wanted.begin(), wanted.end(), [&](const std::string& term) {
            return containsWholeGraphemes(lowered, term, graphemes, textSet);
        });
        if (!hasAll)
            return true;

        // Folds the original content, not the lowered copy, because lower-casing and composing can
        // change byte lengths and the excerpt needs offsets into the original.
        const FoldedText folded = fold(record.content, graphemes);
        std::optional<std::size_t> earliest;
        for (const std::string& term : foldedTerms) {
            // A term made only of marks folds to nothing, and an empty search would match at the
            // very start.
            if (term.empty())
                continue;
            if (auto found = firstGrapheme(folded, term);
                found && (!earliest || *found < *earliest))
                earliest = found;
        }
        if (!earliest)
            return true;

        const std::size_t count = folded.originalStarts.size() - 1;
        // The subtraction is guarded because the values are unsigned. If the context were 10
        // graphemes and the maximum 50, a match at 25 would give graphemes 15 to 65 and a match at
        // 4 would give 0 to 50, each cut short where the text ends.
        const std::size_t first = *earliest > EvidenceRetriever::kContextBefore
                                      ? *earliest - EvidenceRetriever::kContextBefore
                                      : 0;
        const std::size_t last = std::min(count, first + EvidenceRetriever::kMaximumExcerpt);
        const std::size_t from = folded.originalStarts[first];
        const std::size_t to = folded.originalStarts[last];
        citations.push_back({record, record.content.substr(from, to - from)});
        // Sorting after each addition keeps the list at most one over its limit, so the entry
        // dropped is the one that ranks last.
        std::stable_sort(citations.begin(), citations.end(), newerFirst);
        if (citations.size() > EvidenceRetriever::kMaximumCitations)
            citations.pop_back();
        return !(ordered && citations.size() == EvidenceRetriever::kMaximumCitations);
    });
    // A stopped search returns nothing rather than a partial list; the second test covers a stop
    // that came after the last visit.
    if (cancelled || stop.stop_requested())
        return {};
    return citations;
}

} // namespace

std::vector<EvidenceCitation> EvidenceRetriever::answer(std::string_view query,
                                                        const std::vector<FileRecord>& files,
                                                        std::stop_token stop) {
    // The records may come in any order, so the walk goes through all of them unless it is
    // stopped: a later one may still be newer than those kept.
    return collect(
        query,
        [&](const auto& visit) {
            for (const FileRecord& record : files)
                if (!visit(record))
                    return;
        },
        false, stop);
}

std::vector<EvidenceCitation> EvidenceRetriever::answerInLibraryOrder(std::string_view query,
                                                                      const RecordWalk& walk,
                                                                      std::stop_token stop) {
    // Stopping early is correct only if the walk delivers the newest records first; otherwise a
    // newer record after the list has filled would be missed.
    return collect(
        query, [&](const std::function<bool(const FileRecord&)>& visit) { walk(visit); }, true,
        stop);
}

} // namespace tamrel
