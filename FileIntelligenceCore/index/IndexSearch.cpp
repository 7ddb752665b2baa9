#include "index/IndexSearch.h"

#include "common/Cancelled.h"
#include "common/Unicode.h"
#include "index/DownloadOrigin.h"
#include "index/IndexSearchIndexes.h"
#include "index/IndexStore.h"
#include "index/IndexStoreStatement.h"
#include "index/IndexWordIndexLeaves.h"
#include "index/IndexWordMatcher.h"
#include "index/IntelligenceError.h"
#include "index/LibraryRowDecoder.h"
#include "index/ScreenshotRule.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <optional>
#include <span>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tamrel {

namespace {

// White space and line breaks: space separators, tab, the line-break controls, NEL and the Unicode
// line and paragraph separators.
bool isWhitespaceOrNewline(UChar32 c) {
    if (c == 0x09 || (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029)
        return true;
    return c >= 0 && u_charType(c) == U_SPACE_SEPARATOR;
}

// The most rows a word search tests row by row, re-reading their texts, once the word index has
// narrowed them down; beyond it the word index's own answer costs less than reading the texts.
constexpr std::size_t kRowByRowCandidates = 256;

// The shortest prefix (in bytes) the word index is asked to expand in place of reading the
// candidates' texts.
constexpr std::size_t kShortestExpandedPrefix = 3;

// How many rows a walk for a short prefix tests before it decides whether the newest rows match
// often enough to go on.
constexpr std::size_t kRowsTestedBeforeGivingUp = 256;

std::string escapeLike(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size() + 2);
    for (char c : text) {
        if (c == '\\' || c == '%' || c == '_')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

} // namespace

std::vector<std::string> searchWords(const std::string& text) {
    std::vector<std::string> words;
    std::string current;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t offset = 0;
    while (offset < length) {
        int32_t start = offset;
        UChar32 c;
        U8_NEXT(bytes, offset, length, c);
        if (c >= 0 && isWhitespaceOrNewline(c)) {
            if (!current.empty())
                words.push_back(std::move(current));
            current.clear();
        } else {
            current.append(text, static_cast<std::size_t>(start),
                           static_cast<std::size_t>(offset - start));
        }
    }
    if (!current.empty())
        words.push_back(std::move(current));
    return words;
}

namespace {

// Each word as an FTS5 string (inner quotes doubled) followed by `suffix`, joined with AND.
std::string quotedWords(const std::vector<std::string>& words, std::string_view suffix) {
    std::string expression;
    for (const auto& word : words) {
        if (!expression.empty())
            expression += " AND ";
        expression += '"';
        for (char c : word) {
            if (c == '"')
                expression += '"';
            expression += c;
        }
        expression += '"';
        expression += suffix;
    }
    return expression;
}

} // namespace

std::string ftsMatchExpression(const std::vector<std::string>& words) {
    return quotedWords(words, "*");
}

std::string likeSubstringPattern(const std::string& text) {
    return "%" + escapeLike(text) + "%";
}

std::pair<std::string, std::string> containsTest(const std::string& column,
                                                 const std::string& text) {
    std::string pattern = likeSubstringPattern(text);
    if (pattern.size() <= kLikePatternLimit)
        return {column + " LIKE ? ESCAPE '\\'", std::move(pattern)};
    return {"instr(lower(" + column + "), lower(?)) > 0", text.substr(0, text.find('\0'))};
}

std::string decimalText(double value) {
    if (std::isinf(value))
        return value > 0 ? "9e999" : "-9e999"; // read back by SQLite as an infinity
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".n") == std::string::npos)
        text += ".0";
    return text;
}

CompiledSearch compileSearch(const SearchQuery& query) {
    std::vector<std::string> clauses;
    CompiledSearch compiled;
    auto words = searchWords(query.text);
    if (!words.empty()) {
        auto [nameTest, value] = containsTest("name", query.text);
        clauses.push_back("(files.rowid IN (SELECT rowid FROM files_fts WHERE files_fts MATCH ?) "
                          "OR " +
                          nameTest + ")");
        compiled.values.push_back(ftsMatchExpression(words));
        compiled.values.push_back(std::move(value));
        compiled.nameTest = std::move(nameTest);
    }
    if (query.kind) {
        clauses.push_back("kind = ?");
        compiled.values.emplace_back(rawValue(*query.kind));
    }
    if (query.screenshotsOnly)
        clauses.push_back(screenshotNameCondition());
    if (query.modifiedAfter) {
        clauses.push_back("modified >= ?");
        compiled.values.push_back(decimalText(*query.modifiedAfter));
    }
    if (query.modifiedBefore) {
        clauses.push_back("modified < ?");
        compiled.values.push_back(decimalText(*query.modifiedBefore));
    }
    if (query.minimumSize) {
        clauses.push_back("size >= ?");
        compiled.values.push_back(std::to_string(*query.minimumSize));
    }
    if (query.source) {
        std::optional<DownloadOrigin> origin;
        if (query.source->find('.') != std::string::npos)
            origin = DownloadOrigin::from("https://" + *query.source);
        if (origin) {
            clauses.push_back("tamrel_source_group(source) = ?");
            compiled.values.push_back(origin->id);
        } else {
            auto [sourceTest, value] = containsTest("source", *query.source);
            clauses.push_back(std::move(sourceTest));
            compiled.values.push_back(std::move(value));
        }
    }
    if (!query.excludedRoots.empty()) {
        std::string clause = "root NOT IN (";
        for (std::size_t i = 0; i < query.excludedRoots.size(); ++i)
            clause += i == 0 ? "?" : ", ?";
        clauses.push_back(clause + ")");
        compiled.values.insert(compiled.values.end(), query.excludedRoots.begin(),
                               query.excludedRoots.end());
    }
    compiled.sql = "SELECT * FROM files";
    for (std::size_t i = 0; i < clauses.size(); ++i)
        compiled.sql += (i == 0 ? " WHERE " : " AND ") + clauses[i];
    compiled.sql += " ORDER BY modified DESC, path ASC LIMIT ? OFFSET ?";
    return compiled;
}

namespace {

// The trigram phrase that finds every name containing `text` (ASCII letters in either case), or
// nothing when the trigram index cannot answer for it: fewer than three characters, or text
// that is not valid UTF-8, or longer than 1,024 bytes (four times the longest file name; the
// index's cost grows faster than the phrase's length). Only the part before a NUL character
// counts, as in the bound pattern.
std::optional<std::string> namePhrase(const std::string& text) {
    std::string bound = text.substr(0, text.find('\0'));
    if (bound.size() > 1024 || !unicode::isValidUtf8(bound))
        return std::nullopt;
    std::size_t characters = 0;
    for (unsigned char c : bound)
        if ((c & 0xC0) != 0x80)
            ++characters;
    if (characters < 3)
        return std::nullopt;
    std::string phrase = "\"";
    for (char c : bound) {
        if (c == '"')
            phrase += '"';
        phrase += c;
    }
    return phrase + "\"";
}

// The match expression without prefixes: it matches a subset of what the search's own
// expression matches, and is read without expanding prefixes.
std::string exactMatchExpression(const std::vector<std::string>& words) {
    return quotedWords(words, "");
}

// The free-text clause of a compiled search.
std::string textClause(const CompiledSearch& compiled) {
    return "(files.rowid IN (SELECT rowid FROM files_fts WHERE files_fts MATCH ?) OR " +
           compiled.nameTest + ")";
}

// Replaces the free-text clause by `replacement`.
void replaceTextClause(std::string& sql, const CompiledSearch& compiled,
                       const std::string& replacement) {
    const std::string clause = textClause(compiled);
    sql.replace(sql.find(clause), clause.size(), replacement);
}

// The free-text test made row by row: the name test (the clause's second value), or the words as
// the current word matcher reads them in the name and the row's text.
std::string rowByRowTextTest(const CompiledSearch& compiled) {
    return "(" + compiled.nameTest +
           " OR tamrel_words_match(name, (SELECT content FROM file_texts WHERE file = "
           "files.rowid)))";
}

} // namespace

namespace {

// The compiled query made to yield only the row ids of its page: the page's rows are read
// afterwards, only the columns a result needs.
std::string selectingRowids(std::string sql) {
    const std::string select = "SELECT * FROM files";
    return sql.replace(0, select.size(), "SELECT files.rowid FROM files");
}

} // namespace

namespace {

// The first piece of a row's text read for the row-by-row word test, and how much larger each
// further piece is: a word most rows hold is usually found near the start of a long text.
constexpr std::size_t kFirstTextPiece = 4096;
constexpr std::size_t kTextPieceGrowth = 8;

// The length of the longest beginning of `text` that ends before a token could start: at its last
// ASCII byte that is neither a letter nor a digit, so no token is cut. 0 when there is none.
std::size_t wholeTokensLength(std::string_view text) {
    for (std::size_t end = text.size(); end > 0; --end) {
        const char c = text[end - 1];
        const bool letterOrDigit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (static_cast<unsigned char>(c) < 0x80 && !letterOrDigit)
            return end;
    }
    return 0;
}

struct BlobCloser {
    sqlite3_blob*& blob;
    ~BlobCloser() {
        if (blob != nullptr)
            sqlite3_blob_close(blob);
    }
};

} // namespace

bool IndexStore::decideOnTextPieces(
    std::int64_t rowid, sqlite3_blob*& text,
    const std::function<std::optional<bool>(std::string_view part, bool whole)>& decide) {
    const int opened =
        text == nullptr ? sqlite3_blob_open(db_, "main", "file_texts", "content", rowid, 0, &text)
                        : sqlite3_blob_reopen(text, rowid);
    if (opened != SQLITE_OK)
        fail();
    const auto size = static_cast<std::size_t>(sqlite3_blob_bytes(text));
    // Each piece is the text's beginning up to a token boundary, so a word found in it is in the
    // text: a cut word could only be the end of a phrase, which is read as a prefix anyway. Only
    // the whole text can tell that a word is missing.
    std::string piece;
    std::size_t wanted = kFirstTextPiece;
    while (true) {
        const std::size_t length = std::min(wanted, size);
        piece.resize(length);
        if (length > 0 &&
            sqlite3_blob_read(text, piece.data(), static_cast<int>(length), 0) != SQLITE_OK)
            fail();
        const bool whole = length == size;
        const std::string_view part =
            whole ? std::string_view(piece)
                  : std::string_view(piece).substr(0, wholeTokensLength(piece));
        if (const std::optional<bool> decided = decide(part, whole))
            return *decided;
        wanted = length * kTextPieceGrowth;
    }
}

bool IndexStore::rowMatchesWords(std::int64_t rowid, std::string_view name, sqlite3_blob*& text) {
    return decideOnTextPieces(rowid, text,
                              [&](std::string_view part, bool whole) -> std::optional<bool> {
                                  if (whole)
                                      return matcher_->matches(name, part);
                                  if (!part.empty() && matcher_->matches(name, part))
                                      return true;
                                  return std::nullopt;
                              });
}

bool IndexStore::rowTextMatchesPhrase(std::int64_t rowid, sqlite3_blob*& text) {
    const std::string& prefix = matcher_->lastPrefix();
    const auto holdsPrefix = [&](std::span<const std::string> followers) {
        return std::any_of(followers.begin(), followers.end(),
                           [&](const std::string& token) { return token.starts_with(prefix); });
    };
    if (const auto known = followers_.find(rowid)) {
        if (holdsPrefix(known->followers))
            return true;
        if (known->whole)
            return false;
    }
    // The followers of every piece are kept, so the next prefix is decided from them when they
    // are the whole text's.
    std::vector<std::string> followers;
    return decideOnTextPieces(
        rowid, text, [&](std::string_view part, bool whole) -> std::optional<bool> {
            const bool all = matcher_->followersOfLeadingTokens(part, followers,
                                                                IndexTextFollowers::kMostPerText);
            const bool found = all ? holdsPrefix(followers) : matcher_->matches({}, part);
            if (!found && !whole)
                return std::nullopt;
            followers_.keep(rowid, followers, whole && all);
            return found;
        });
}

bool IndexStore::prefixesExpandCheaply() {
    for (const auto& prefix : matcher_->prefixes()) {
        const auto leaves = wordIndexLeavesFor(db_, prefix);
        if (!leaves)
            fail();
        if (*leaves > cheapExpansionLeaves_)
            return false;
    }
    return true;
}

std::optional<std::vector<std::int64_t>>
IndexStore::wordMatchesAmong(const std::vector<std::int64_t>& rows, const std::string& anchor,
                             const std::stop_token& stop) {
    // The one phrase lies within a name or within a text, and only where the anchor does: the word
    // index tells which rows hold the anchor in their names and which in their texts, so each
    // name is read (from its row) only where it may hold the phrase, and each text (without its
    // row) likewise.
    const int most = static_cast<int>(rows.size());
    const std::string query = "SELECT rowid FROM files_fts WHERE files_fts MATCH ?";
    auto inNames = rowidsUpTo(query, "name : " + anchor, most, stop);
    auto inTexts = rowidsUpTo(query, "content : " + anchor, most, stop);
    if (!inNames || !inTexts)
        return std::nullopt;
    std::sort(inNames->begin(), inNames->end());
    std::sort(inTexts->begin(), inTexts->end());
    ProgressGuard progress(db_, stop, &cutWatch_);
    std::vector<std::int64_t> matched;
    {
        Statement nameOf = statement("SELECT name FROM files WHERE rowid = ?");
        for (std::size_t index = 0; index < inNames->size(); ++index) {
            if (index % 64 == 0)
                throwIfCancelled(stop);
            const std::int64_t rowid = (*inNames)[index];
            sqlite3_reset(nameOf.get());
            nameOf.bindInt64(1, rowid);
            const int result = sqlite3_step(nameOf.get());
            if (result == SQLITE_DONE)
                continue;
            if (result != SQLITE_ROW) {
                throwIfCancelled(stop);
                fail();
            }
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(nameOf.get(), 0));
            const std::string_view name(
                bytes == nullptr ? "" : bytes,
                static_cast<std::size_t>(sqlite3_column_bytes(nameOf.get(), 0)));
            if (matcher_->matches(name, {}))
                matched.push_back(rowid);
        }
    }
    // A text read for these leading tokens is decided again from what was learned of it, while
    // the index is unchanged.
    Statement version = statement("PRAGMA data_version");
    if (sqlite3_step(version.get()) != SQLITE_ROW)
        fail();
    followers_.use(db_, sqlite3_column_int64(version.get(), 0), matcher_->leadingTokens());
    sqlite3_blob* text = nullptr;
    BlobCloser closer{text};
    for (std::size_t index = 0; index < inTexts->size(); ++index) {
        if (index % 64 == 0)
            throwIfCancelled(stop);
        const std::int64_t rowid = (*inTexts)[index];
        if (rowTextMatchesPhrase(rowid, text))
            matched.push_back(rowid);
    }
    std::sort(matched.begin(), matched.end());
    matched.erase(std::unique(matched.begin(), matched.end()), matched.end());
    return matched;
}

std::optional<std::vector<std::int64_t>>
IndexStore::searchNewestFirst(const CompiledSearch& compiled, std::int64_t limit,
                              std::int64_t offset, const std::stop_token& stop,
                              std::optional<std::size_t> giveUpBelow) {
    // The cheap filters walk the files newest first in SQL (on the date index, never touching a
    // row's text); the words are tested here, on as little of each text as finds them.
    std::string sql = selectingRowids(compiled.sql);
    replaceTextClause(sql, compiled, "1");
    const std::string page = " LIMIT ? OFFSET ?";
    sql.erase(sql.rfind(page), page.size());
    const std::string select = "SELECT files.rowid";
    sql.replace(0, select.size(), select + ", name, " + compiled.nameTest);
    Statement walk = statement(sql);
    int parameter = 1;
    walk.bindText(parameter++, compiled.values[1]);
    for (std::size_t i = 2; i < compiled.values.size(); ++i)
        walk.bindText(parameter++, compiled.values[i]);

    ProgressGuard progress(db_, stop, &cutWatch_);
    sqlite3_blob* text = nullptr;
    BlobCloser closer{text};
    std::vector<std::int64_t> ids;
    std::int64_t skipped = 0;
    std::size_t tested = 0;
    std::size_t matched = 0;
    sqlite3_stmt* s = walk.get();
    int result = SQLITE_DONE;
    while (static_cast<std::int64_t>(ids.size()) < limit &&
           (result = sqlite3_step(s)) == SQLITE_ROW) {
        if (++tested % 64 == 0)
            throwIfCancelled(stop);
        const std::int64_t rowid = sqlite3_column_int64(s, 0);
        const auto* nameBytes = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
        const std::string_view name(nameBytes == nullptr ? "" : nameBytes,
                                    static_cast<std::size_t>(sqlite3_column_bytes(s, 1)));
        if (sqlite3_column_int(s, 2) != 0 || rowMatchesWords(rowid, name, text)) {
            ++matched;
            if (skipped < offset)
                ++skipped;
            else
                ids.push_back(rowid);
        } else if (giveUpBelow && tested >= *giveUpBelow && matched * 8 < tested) {
            return std::nullopt;
        }
    }
    throwIfCancelled(stop);
    if (static_cast<std::int64_t>(ids.size()) < limit && result != SQLITE_DONE)
        fail();
    return ids;
}

// Holds one read transaction for the life of a search (when asked to), so that the row ids
// one query finds still describe the rows the next query reads. Reading writes nothing.
class IndexStore::ReadTransaction {
public:
    ReadTransaction(IndexStore& store, bool active) : store_(store), active_(active) {
        if (active_)
            store_.execute("BEGIN");
    }
    ~ReadTransaction() {
        if (active_)
            sqlite3_exec(store_.db_, "COMMIT", nullptr, nullptr, nullptr);
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    IndexStore& store_;
    bool active_;
};

std::optional<std::vector<std::int64_t>> IndexStore::rowidsUpTo(const std::string& sql,
                                                                const std::string& value, int limit,
                                                                const std::stop_token& stop) {
    Statement probe = statement(sql + " LIMIT " + std::to_string(limit + 1));
    probe.bindText(1, value);
    ProgressGuard progress(db_, stop, &cutWatch_);
    std::vector<std::int64_t> ids;
    int result;
    while ((result = sqlite3_step(probe.get())) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(probe.get(), 0));
    throwIfCancelled(stop);
    if (result != SQLITE_DONE)
        fail();
    if (ids.size() > static_cast<std::size_t>(std::max(limit, 0)))
        return std::nullopt;
    return ids;
}

namespace {

// The test that a row is one of a list of ids bound with bindRowidList: the ids a full-text query
// found once are handed to the page query instead of running that query again.
constexpr const char* kInRowidList = "files.rowid IN (SELECT value FROM tamrel_rowids(?))";

std::vector<std::int64_t> unionOf(std::vector<std::int64_t> a, const std::vector<std::int64_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
    return a;
}

} // namespace

std::vector<std::int64_t> IndexStore::searchPage(const SearchQuery& query, int limit, int offset,
                                                 const std::stop_token& stop) {
    throwIfCancelled(stop);
    CompiledSearch compiled = compileSearch(query);
    compiled.sql = withIndexedSourceGroup(std::move(compiled.sql));
    const std::int64_t clampedLimit = std::clamp(limit, 1, 100'000);
    const std::int64_t clampedOffset = std::max(offset, 0);

    // A free text is answered in one of three ways, each with the same result as running the
    // compiled query as it stands:
    // - a text that many files match: the files newest first, each tested for the words with the
    //   word index's own tokenizer, until the page is full;
    // - a text that few files match: from its candidates, the rows that the word index says may
    //   match (found without expanding every prefix) and the rows whose names the trigram index
    //   says may contain the text, each then tested exactly;
    // - otherwise the compiled query itself.
    // Every full-text query runs at most once: the row ids it found are kept for the page query.
    auto words = searchWords(query.text);
    if (!words.empty()) {
        struct Reset {
            IndexWordMatcher& matcher;
            ~Reset() { matcher.reset(); }
        } reset{*matcher_};
        const std::string wordQuery = "SELECT rowid FROM files_fts WHERE files_fts MATCH ?";
        const std::string nameQuery = "SELECT rowid FROM files_names WHERE files_names MATCH ?";
        auto phrase = namePhrase(query.text);
        auto few = [&](const std::string& sql, const std::string& value) {
            return rowidsUpTo(sql, value, candidateLimit_, stop);
        };
        if (matcher_->setWords(words)) {
            if (!few(wordQuery, exactMatchExpression(words)))
                return *searchNewestFirst(compiled, clampedLimit, clampedOffset, stop);
            std::string anchor = matcher_->anchorExpression();
            if (!phrase) {
                // Names that merely contain a short text have no index: the files are walked
                // newest first, each tested against the word index's answer (found once), or
                // row by row when so many rows match that the newest come first anyway. The
                // word index expands a short prefix into many words, each with its rows: when
                // the newest rows mostly match, testing them row by row costs less.
                if (!matcher_->prefixesHaveAtLeast(kShortestExpandedPrefix) &&
                    !prefixesExpandCheaply())
                    if (auto page = searchNewestFirst(compiled, clampedLimit, clampedOffset, stop,
                                                      kRowsTestedBeforeGivingUp))
                        return *page;
                if (auto matched = few(wordQuery, compiled.values[0]))
                    return searchWalking(compiled, *matched, clampedLimit, clampedOffset, stop);
                return *searchNewestFirst(compiled, clampedLimit, clampedOffset, stop);
            }
            auto names = few(nameQuery, *phrase);
            if (!names)
                return *searchNewestFirst(compiled, clampedLimit, clampedOffset, stop);
            // A prefix the word index holds in few pages is expanded: its exact answer then
            // costs less than reading the texts of the rows the anchor finds, however few.
            if (prefixesExpandCheaply())
                if (auto matched = few(wordQuery, compiled.values[0]))
                    return searchCandidates(compiled, unionOf(*matched, *names), *matched,
                                            clampedLimit, clampedOffset, stop);
            if (auto anchored = few(wordQuery, anchor)) {
                // Rows the anchor finds are tested for the words row by row, when they are few
                // enough that reading their texts costs less than the word index's answer.
                if (anchored->size() <= kRowByRowCandidates)
                    return searchCandidates(compiled, unionOf(*anchored, *names), std::nullopt,
                                            clampedLimit, clampedOffset, stop);
                // For one word of one token the anchor's rows are the word index's answer.
                if (matcher_->anchorIsWhole())
                    return searchCandidates(compiled, unionOf(*anchored, *names), *anchored,
                                            clampedLimit, clampedOffset, stop);
                // Otherwise the word index answers (no more rows match the words than the
                // anchor, so its answer is few too), unless it would expand a short prefix.
                if (!matcher_->prefixesHaveAtLeast(kShortestExpandedPrefix)) {
                    // The anchor's rows are tested here instead, the names alone of those
                    // whose texts lack the anchor.
                    if (words.size() == 1)
                        if (auto matched = wordMatchesAmong(*anchored, anchor, stop))
                            return searchCandidates(compiled, unionOf(*matched, *names), *matched,
                                                    clampedLimit, clampedOffset, stop);
                    return searchCandidates(compiled, unionOf(*anchored, *names), std::nullopt,
                                            clampedLimit, clampedOffset, stop);
                }
                if (auto matched = few(wordQuery, compiled.values[0]))
                    return searchCandidates(compiled, unionOf(*matched, *names), *matched,
                                            clampedLimit, clampedOffset, stop);
                return searchCandidates(compiled, unionOf(*anchored, *names), std::nullopt,
                                        clampedLimit, clampedOffset, stop);
            }
            if (auto matched = few(wordQuery, compiled.values[0])) {
                // The prefixes narrow what the anchor cannot: the word index answers exactly.
                return searchCandidates(compiled, unionOf(*matched, *names), *matched, clampedLimit,
                                        clampedOffset, stop);
            }
            return *searchNewestFirst(compiled, clampedLimit, clampedOffset, stop);
        }
        if (phrase) {
            // A word without any token matches nothing in the word index: only names can match.
            if (auto names = few(nameQuery, *phrase))
                if (auto matched = few(wordQuery, compiled.values[0]))
                    return searchCandidates(compiled, unionOf(*matched, *names), *matched,
                                            clampedLimit, clampedOffset, stop);
        }
    }

    return searchCompiled(compiled, clampedLimit, clampedOffset, stop);
}

std::vector<FileRecord> IndexStore::search(const SearchQuery& query, int limit, int offset,
                                           std::stop_token stop) {
    const auto lock = lockOpen();
    ReadTransaction transaction(*this, true);
    const std::vector<std::int64_t> ids = searchPage(query, limit, offset, stop);
    std::vector<FileRecord> records;
    records.reserve(ids.size());
    Statement row = statement(std::string("SELECT ") + Statement::kRecordColumns + " FROM " +
                              Statement::kRecordTables + " WHERE f.rowid = ?");
    for (std::int64_t id : ids) {
        sqlite3_reset(row.get());
        row.bindInt64(1, id);
        for (auto& record : rows(row, stop))
            records.push_back(std::move(record));
    }
    return records;
}

std::vector<LibraryRecord> IndexStore::searchLibrary(const SearchQuery& query, int limit,
                                                     int offset, std::stop_token stop) {
    const auto lock = lockOpen();
    ReadTransaction transaction(*this, true);
    const std::vector<std::int64_t> ids = searchPage(query, limit, offset, stop);
    std::vector<LibraryRecord> records;
    records.reserve(ids.size());
    Statement row = statement(std::string("SELECT ") + LibraryRowDecoder::kColumns +
                              " FROM files AS f JOIN file_changes AS c ON c.file = f.rowid "
                              "WHERE f.rowid = ?");
    LibraryRowDecoder decoder;
    ProgressGuard progress(db_, stop, &cutWatch_);
    for (std::int64_t id : ids) {
        throwIfCancelled(stop);
        sqlite3_reset(row.get());
        row.bindInt64(1, id);
        const int result = sqlite3_step(row.get());
        if (result == SQLITE_ROW)
            records.push_back(decoder.decode(row.get(), 0));
        else if (result != SQLITE_DONE) {
            throwIfCancelled(stop);
            fail();
        }
    }
    throwIfCancelled(stop);
    return records;
}

std::vector<std::int64_t> IndexStore::searchCompiled(const CompiledSearch& compiled,
                                                     std::int64_t limit, std::int64_t offset,
                                                     const std::stop_token& stop) {
    Statement select = statement(selectingRowids(compiled.sql));
    int parameter = 1;
    for (const auto& value : compiled.values)
        select.bindText(parameter++, value);
    select.bindInt64(parameter++, limit);
    select.bindInt64(parameter, offset);
    return rowids(select, stop);
}

std::vector<std::int64_t>
IndexStore::searchCandidates(const CompiledSearch& compiled,
                             const std::vector<std::int64_t>& candidates,
                             const std::optional<std::vector<std::int64_t>>& wordMatches,
                             std::int64_t limit, std::int64_t offset, const std::stop_token& stop) {
    // When the words match many rows, walking the files newest first reads fewer of them than
    // sorting every candidate: about (limit + offset) · rows / matches instead of candidates.
    if (wordMatches && !wordMatches->empty()) {
        const double walked = static_cast<double>(limit + offset) *
                              static_cast<double>(highestRowid()) /
                              static_cast<double>(wordMatches->size());
        if (walked < static_cast<double>(candidates.size()))
            return searchWalking(compiled, *wordMatches, limit, offset, stop);
    }
    // The page's row ids in order, reading only what the clauses need of each candidate. The
    // search's read transaction keeps the page's rows on the snapshot in which the candidates
    // were found.
    std::string sql = compiled.sql;
    if (wordMatches) {
        // The word test is the set of rows the word index matched, found in full before.
        replaceTextClause(sql, compiled,
                          std::string("(") + kInRowidList + " OR " + compiled.nameTest + ")");
    } else {
        replaceTextClause(sql, compiled, rowByRowTextTest(compiled));
    }
    // Each candidate (the list holds each once) looks its row up, in the list's order: a test
    // that a row is in the list would first copy the list into a temporary index.
    const std::string select = "SELECT * FROM files WHERE ";
    sql.replace(0, select.size(),
                "SELECT files.rowid FROM tamrel_rowids(?) AS candidate CROSS JOIN files ON "
                "files.rowid = candidate.value WHERE ");
    // Sorting the few candidates beats walking the date index past rows that are no candidates.
    const std::string order = " ORDER BY modified DESC";
    sql.replace(sql.find(order), order.size(), " ORDER BY +modified DESC");

    Statement page = statement(sql);
    int parameter = 1;
    bindRowidList(page.get(), parameter++, candidates);
    if (wordMatches)
        bindRowidList(page.get(), parameter++, *wordMatches);
    for (std::size_t i = 1; i < compiled.values.size(); ++i)
        page.bindText(parameter++, compiled.values[i]);
    page.bindInt64(parameter++, limit);
    page.bindInt64(parameter, offset);
    return rowids(page, stop);
}

std::vector<std::int64_t> IndexStore::searchWalking(const CompiledSearch& compiled,
                                                    const std::vector<std::int64_t>& wordMatches,
                                                    std::int64_t limit, std::int64_t offset,
                                                    const std::stop_token& stop) {
    // The compiled query with the word index's answer, found before, in place of asking it again.
    std::string sql = selectingRowids(compiled.sql);
    replaceTextClause(sql, compiled,
                      std::string("(") + kInRowidList + " OR " + compiled.nameTest + ")");
    Statement select = statement(sql);
    int parameter = 1;
    bindRowidList(select.get(), parameter++, wordMatches);
    for (std::size_t i = 1; i < compiled.values.size(); ++i)
        select.bindText(parameter++, compiled.values[i]);
    select.bindInt64(parameter++, limit);
    select.bindInt64(parameter, offset);
    return rowids(select, stop);
}

std::int64_t IndexStore::highestRowid() {
    Statement highest = statement("SELECT coalesce(max(rowid), 0) FROM files");
    if (sqlite3_step(highest.get()) != SQLITE_ROW)
        fail();
    return sqlite3_column_int64(highest.get(), 0);
}

std::vector<std::int64_t> IndexStore::rowids(Statement& statement, const std::stop_token& stop) {
    throwIfCancelled(stop);
    ProgressGuard progress(db_, stop, &cutWatch_);
    std::vector<std::int64_t> ids;
    int result;
    while ((result = sqlite3_step(statement.get())) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(statement.get(), 0));
    throwIfCancelled(stop);
    if (result != SQLITE_DONE)
        fail();
    return ids;
}

std::vector<FileRecord> IndexStore::rows(Statement& statement, const std::stop_token& stop) {
    throwIfCancelled(stop);
    ProgressGuard progress(db_, stop, &cutWatch_);
    std::vector<FileRecord> records;
    sqlite3_stmt* s = statement.get();
    int result;
    while ((result = sqlite3_step(s)) == SQLITE_ROW) {
        throwIfCancelled(stop);
        records.push_back(statement.record());
    }
    throwIfCancelled(stop);
    if (result != SQLITE_DONE)
        fail();
    return records;
}

} // namespace tamrel
