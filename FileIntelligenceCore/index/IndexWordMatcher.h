#pragma once

// Internal to the index store: decides for one row whether it matches a free-text search's
// full-text terms, with the full-text table's own tokenizer, so a search that most rows match
// can test rows newest first instead of gathering every match first.

#include <sqlite3.h>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

class IndexWordMatcher {
public:
    // Takes the word tokenizer of `db`'s full-text module (the unicode61 tokenizer with diacritics
    // removed, as the word index is built). Throws IntelligenceError::database when it is missing.
    explicit IndexWordMatcher(sqlite3* db);
    ~IndexWordMatcher();
    IndexWordMatcher(const IndexWordMatcher&) = delete;
    IndexWordMatcher& operator=(const IndexWordMatcher&) = delete;

    // Sets the search words: each becomes a phrase of its tokens whose last token is a prefix,
    // as the quoted prefix terms of the match expression are read. Returns false (and matches
    // nothing) when a word has no token.
    bool setWords(const std::vector<std::string>& words);
    void reset() { phrases_.clear(); }

    // A full-text expression that every row matching the words matches too, and that is cheap to
    // read: the first phrase of two or more tokens without its last token, else the word whose
    // prefix is longest.
    std::string anchorExpression() const;

    // True when the anchor matches exactly the rows the words match: one word of one token.
    bool anchorIsWhole() const { return phrases_.size() == 1 && phrases_[0].size() == 1; }

    // True when every phrase's last token, read as a prefix, has at least `bytes` bytes: the word
    // index expands a shorter prefix into more words than re-reading a few texts costs.
    bool prefixesHaveAtLeast(std::size_t bytes) const {
        for (const auto& phrase : phrases_)
            if (phrase.back().size() < bytes)
                return false;
        return true;
    }

    // The last token of each phrase: the prefixes the word index expands.
    std::vector<std::string> prefixes() const {
        std::vector<std::string> last;
        for (const auto& phrase : phrases_)
            last.push_back(phrase.back());
        return last;
    }

    // True when every phrase occurs, as consecutive tokens, in `name` or in `content`.
    bool matches(std::string_view name, std::string_view content);

    // For one phrase of two or more tokens: the distinct tokens that follow its leading tokens
    // (all but the last) in `text`, as the tokenizer writes them, at most `most` of them. The
    // phrase occurs in `text` exactly when one of them begins with `lastPrefix()`. False when
    // there were more (the list then holds the first `most`) or the phrase has one token.
    bool followersOfLeadingTokens(std::string_view text, std::vector<std::string>& followers,
                                  std::size_t most);
    // The leading tokens of the one phrase and its last token, the prefix.
    std::vector<std::string> leadingTokens() const {
        if (phrases_.empty())
            return {};
        return {phrases_.front().begin(), phrases_.front().end() - 1};
    }
    const std::string& lastPrefix() const { return phrases_.front().back(); }

private:
    std::vector<std::string> tokens(std::string_view text, int flags);
    // Marks the phrases found in `text`; true when all are found.
    bool scan(std::string_view text, std::vector<bool>& found);
    bool scanAscii(std::string_view text, std::vector<bool>& found);

    fts5_tokenizer api_{};
    Fts5Tokenizer* tokenizer_ = nullptr;
    std::vector<std::vector<std::string>> phrases_;
};

} // namespace tamrel
