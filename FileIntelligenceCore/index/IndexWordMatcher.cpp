#include "index/IndexWordMatcher.h"

#include "common/Unicode.h"
#include "index/IntelligenceError.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tamrel {

namespace {

constexpr int kStop = SQLITE_DONE; // returned by a token callback to end tokenizing early

fts5_api* fullTextApi(sqlite3* db) {
    fts5_api* api = nullptr;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &statement, nullptr) != SQLITE_OK)
        return nullptr;
    sqlite3_bind_pointer(statement, 1, &api, "fts5_api_ptr", nullptr);
    sqlite3_step(statement);
    sqlite3_finalize(statement);
    return api;
}

} // namespace

IndexWordMatcher::IndexWordMatcher(sqlite3* db) {
    fts5_api* api = fullTextApi(db);
    void* userData = nullptr;
    if (api == nullptr || api->xFindTokenizer(api, "unicode61", &userData, &api_) != SQLITE_OK)
        throw IntelligenceError::database("Unable to load the word tokenizer");
    const char* arguments[] = {"remove_diacritics", "2"};
    if (api_.xCreate(userData, arguments, 2, &tokenizer_) != SQLITE_OK)
        throw IntelligenceError::database("Unable to load the word tokenizer");
}

IndexWordMatcher::~IndexWordMatcher() {
    if (tokenizer_ != nullptr)
        api_.xDelete(tokenizer_);
}

std::vector<std::string> IndexWordMatcher::tokens(std::string_view text, int flags) {
    std::vector<std::string> result;
    auto callback = [](void* context, int, const char* token, int length, int, int) {
        static_cast<std::vector<std::string>*>(context)->emplace_back(
            token, static_cast<std::size_t>(length));
        return SQLITE_OK;
    };
    api_.xTokenize(tokenizer_, &result, flags, text.data(), static_cast<int>(text.size()),
                   callback);
    return result;
}

bool IndexWordMatcher::setWords(const std::vector<std::string>& words) {
    phrases_.clear();
    for (const auto& word : words) {
        auto phrase = tokens(word, FTS5_TOKENIZE_QUERY | FTS5_TOKENIZE_PREFIX);
        if (phrase.empty()) {
            phrases_.clear();
            return false;
        }
        phrases_.push_back(std::move(phrase));
    }
    return true;
}

std::string IndexWordMatcher::anchorExpression() const {
    auto quoted = [](const std::vector<std::string>& tokens, std::size_t count) {
        std::string text = "\"";
        for (std::size_t i = 0; i < count; ++i) {
            if (i > 0)
                text += ' ';
            for (char c : tokens[i]) {
                if (c == '"')
                    text += '"';
                text += c;
            }
        }
        return text + "\"";
    };
    for (const auto& phrase : phrases_)
        if (phrase.size() >= 2)
            return quoted(phrase, phrase.size() - 1);
    const std::vector<std::string>* longest = nullptr;
    for (const auto& phrase : phrases_)
        if (longest == nullptr || phrase.back().size() > longest->back().size())
            longest = &phrase;
    return longest == nullptr ? std::string("\"\"") : quoted(*longest, 1) + "*";
}

namespace {

// Reads eight bytes at a time: a search that tests many rows reads every byte of their texts
// here before it looks for a word.
bool isAsciiText(std::string_view text) {
    const char* data = text.data();
    const std::size_t size = text.size();
    std::uint64_t any = 0;
    std::size_t at = 0;
    for (; at + sizeof any <= size; at += sizeof any) {
        std::uint64_t eight;
        std::memcpy(&eight, data + at, sizeof eight);
        any |= eight;
    }
    for (; at < size; ++at)
        any |= static_cast<unsigned char>(data[at]);
    return (any & 0x8080808080808080ULL) == 0;
}

// The word tokenizer's token characters among ASCII: letters and digits; everything else
// separates tokens.
bool isAsciiTokenCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether `token` (as written in ASCII text) read in lower case begins with `lower`.
bool startsWithLowercased(std::string_view token, std::string_view lower) {
    if (token.size() < lower.size())
        return false;
    for (std::size_t i = 0; i < lower.size(); ++i)
        if (unicode::asciiLower(token[i]) != lower[i])
            return false;
    return true;
}

} // namespace

namespace {

// The end of the token that begins at `start` of ASCII `text`.
std::size_t asciiTokenEnd(std::string_view text, std::size_t start) {
    while (start < text.size() && isAsciiTokenCharacter(text[start]))
        ++start;
    return start;
}

// The first place at or after `from` in `text` where the bytes read in lower case begin with
// `letters` (one to four lower-case ASCII letters or digits); the text's size when there is none.
// "In lower case" sets the 0x20 bit, which may also report a few other bytes, so each place is
// checked again by the caller. Sixteen places are compared at a time where the processor allows.
std::size_t nextLetters(std::string_view text, std::size_t from, std::string_view letters) {
    const char* data = text.data();
    const std::size_t size = text.size();
    const std::size_t count = letters.size();
    std::size_t at = from;
#if defined(__SSE2__)
    const __m128i fold = _mm_set1_epi8(0x20);
    __m128i wanted[4];
    for (std::size_t k = 0; k < count; ++k)
        wanted[k] = _mm_set1_epi8(letters[k]);
    for (; at + 16 + count - 1 <= size; at += 16) {
        __m128i hits = _mm_set1_epi8(-1);
        for (std::size_t k = 0; k < count; ++k) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + k));
            hits = _mm_and_si128(hits, _mm_cmpeq_epi8(_mm_or_si128(bytes, fold), wanted[k]));
        }
        if (const int mask = _mm_movemask_epi8(hits); mask != 0)
            return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; at + count <= size; ++at) {
        std::size_t k = 0;
        while (k < count && static_cast<char>(data[at + k] | 0x20) == letters[k])
            ++k;
        if (k == count)
            return at;
    }
    return size;
}

// Calls `onStart` at each place in ASCII `text` where a phrase whose first token begins with
// `first` (lower case) may begin, with a function that reads the tokens from there one after
// another; stops when `onStart` answers false. A phrase can only begin where a token begins with
// the first (up to four) letters of `first`, in either case: the text is searched for them,
// sixteen places at a time, and read token by token only from there.
template <typename OnStart>
void forEachPhraseStart(std::string_view text, std::string_view first, OnStart&& onStart) {
    const std::string_view letters = first.substr(0, 4);
    for (char c : letters)
        if (!isAsciiTokenCharacter(c))
            return; // a token with other characters never occurs in ASCII text
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t from = 0;
    while (true) {
        const std::size_t start = nextLetters(text, from, letters);
        if (start >= size)
            return;
        std::size_t end = start + 1;
        if (start == 0 || !isAsciiTokenCharacter(data[start - 1])) {
            end = asciiTokenEnd(text, start);
            std::size_t tokenStart = start;
            std::size_t tokenEnd = end;
            bool firstToken = true;
            const auto nextToken = [&]() -> std::string_view {
                if (!firstToken) {
                    tokenStart = tokenEnd;
                    while (tokenStart < size && !isAsciiTokenCharacter(data[tokenStart]))
                        ++tokenStart;
                    tokenEnd = asciiTokenEnd(text, tokenStart);
                }
                firstToken = false;
                return {data + tokenStart, tokenEnd - tokenStart};
            };
            if (!onStart(nextToken))
                return;
        }
        // The next phrase can only begin after this token (a control byte that read in lower case
        // looks like a digit begins none).
        from = std::max(end, start + 1);
    }
}

// Whether the next `count` tokens `nextToken` reads are those of `whole` (lower-case tokens,
// compared whole).
template <typename NextToken>
bool readsWholeTokens(NextToken& nextToken, const std::vector<std::string>& whole,
                      std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        const std::string_view token = nextToken();
        if (token.size() != whole[k].size() || !startsWithLowercased(token, whole[k]))
            return false;
    }
    return true;
}

// Whether `phrase` (lower-case tokens, the last one read as a prefix) occurs in ASCII `text` as
// consecutive tokens.
bool asciiTextHoldsPhrase(std::string_view text, const std::vector<std::string>& phrase) {
    bool found = false;
    forEachPhraseStart(text, phrase.front(), [&](auto& nextToken) {
        if (!readsWholeTokens(nextToken, phrase, phrase.size() - 1))
            return true;
        const std::string_view last = nextToken();
        found = !last.empty() && startsWithLowercased(last, phrase.back());
        return !found;
    });
    return found;
}

// Calls `visit` with each non-empty token that follows `leading` (lower-case tokens, compared
// whole) in ASCII `text`, read as asciiTextHoldsPhrase reads a phrase; stops when `visit` answers
// false.
template <typename Visit>
void forEachAsciiFollower(std::string_view text, const std::vector<std::string>& leading,
                          Visit&& visit) {
    forEachPhraseStart(text, leading.front(), [&](auto& nextToken) {
        if (!readsWholeTokens(nextToken, leading, leading.size()))
            return true;
        const std::string_view follower = nextToken();
        return follower.empty() || visit(follower);
    });
}

} // namespace

bool IndexWordMatcher::followersOfLeadingTokens(std::string_view text,
                                                std::vector<std::string>& followers,
                                                std::size_t most) {
    followers.clear();
    const std::vector<std::string> leading = leadingTokens();
    if (leading.empty())
        return false;
    bool whole = true;
    const auto add = [&](std::string token) {
        if (std::find(followers.begin(), followers.end(), token) != followers.end())
            return true;
        if (followers.size() == most) {
            whole = false;
            return false;
        }
        followers.push_back(std::move(token));
        return true;
    };
    if (isAsciiText(text)) {
        forEachAsciiFollower(text, leading, [&](std::string_view token) {
            std::string lower(token);
            for (char& c : lower)
                c = unicode::asciiLower(c);
            return add(std::move(lower));
        });
        return whole;
    }
    struct State {
        const std::vector<std::string>* leading;
        std::deque<std::string> window; // the tokens before the current one, newest last
        const decltype(add)* keep;
    } state{&leading, {}, &add};
    auto callback = [](void* context, int, const char* token, int length, int, int) {
        auto& s = *static_cast<State*>(context);
        std::string current(token, static_cast<std::size_t>(length));
        if (s.window.size() == s.leading->size() &&
            std::equal(s.window.begin(), s.window.end(), s.leading->begin()) && !(*s.keep)(current))
            return kStop;
        s.window.push_back(std::move(current));
        if (s.window.size() > s.leading->size())
            s.window.pop_front();
        return SQLITE_OK;
    };
    api_.xTokenize(tokenizer_, &state, FTS5_TOKENIZE_DOCUMENT, text.data(),
                   static_cast<int>(text.size()), callback);
    return whole;
}

bool IndexWordMatcher::scanAscii(std::string_view text, std::vector<bool>& found) {
    // In ASCII text the tokenizer's tokens are the runs of letters and digits, lower-cased; so
    // the text is read in place, without the tokenizer and without copying a token.
    std::size_t missing = 0;
    for (std::size_t p = 0; p < phrases_.size(); ++p) {
        if (found[p])
            continue;
        if (asciiTextHoldsPhrase(text, phrases_[p]))
            found[p] = true;
        else
            ++missing;
    }
    return missing == 0;
}

bool IndexWordMatcher::scan(std::string_view text, std::vector<bool>& found) {
    if (isAsciiText(text))
        return scanAscii(text, found);
    std::size_t longest = 0;
    for (const auto& phrase : phrases_)
        longest = std::max(longest, phrase.size());
    struct State {
        IndexWordMatcher* self;
        std::vector<bool>* found;
        std::deque<std::string> window; // the tokens before the current one, newest last
        std::size_t longest;
        std::size_t missing;
    } state{this, &found, {}, longest, 0};
    state.missing = static_cast<std::size_t>(std::count(found.begin(), found.end(), false));
    if (state.missing == 0)
        return true;

    auto callback = [](void* context, int, const char* token, int length, int, int) {
        auto& s = *static_cast<State*>(context);
        std::string_view current(token, static_cast<std::size_t>(length));
        const auto& phrases = s.self->phrases_;
        for (std::size_t p = 0; p < phrases.size(); ++p) {
            if ((*s.found)[p])
                continue;
            const auto& phrase = phrases[p];
            if (phrase.size() - 1 > s.window.size())
                continue;
            // The phrase ends at this token: the tokens before it equal, this one a prefix.
            std::size_t first = s.window.size() - (phrase.size() - 1);
            bool equal = true;
            for (std::size_t i = 0; i + 1 < phrase.size() && equal; ++i)
                equal = s.window[first + i] == phrase[i];
            if (equal && current.starts_with(phrase.back())) {
                (*s.found)[p] = true;
                if (--s.missing == 0)
                    return kStop;
            }
        }
        if (s.longest > 1) {
            s.window.emplace_back(current);
            if (s.window.size() > s.longest - 1)
                s.window.pop_front();
        }
        return SQLITE_OK;
    };
    api_.xTokenize(tokenizer_, &state, FTS5_TOKENIZE_DOCUMENT, text.data(),
                   static_cast<int>(text.size()), callback);
    return state.missing == 0;
}

bool IndexWordMatcher::matches(std::string_view name, std::string_view content) {
    if (phrases_.empty())
        return false;
    std::vector<bool> found(phrases_.size(), false);
    // A phrase lies within one column: found in the name or found in the content.
    if (scan(name, found))
        return true;
    return scan(content, found);
}

} // namespace tamrel
