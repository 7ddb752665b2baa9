/*
 * Checks how a question is turned into search terms and how files holding those terms become
 * dated, excerpted citations. Records are built in memory, so no index or disk is involved. The
 * cases go from term splitting through matching and excerpt limits to ordering and cancellation.
 * Many texts mix composed and decomposed accents, because terms and limits are counted in
 * characters as a reader sees them, not in bytes.
 */
#include "index/EvidenceRetriever.h"

#include <gtest/gtest.h>

using namespace tamrel;

namespace {

// The name is cut from the stored path, since the parameter has been moved from by then. A path
// without a slash becomes the name whole, because npos + 1 wraps to 0.
FileRecord evidenceRecord(std::string path, std::string content, Date modified = 1000) {
    FileRecord file;
    file.path = std::move(path);
    file.name = file.path.substr(file.path.rfind('/') + 1);
    file.kind = FileKind::document;
    file.content = std::move(content);
    file.modifiedAt = modified;
    return file;
}

std::string repeat(std::string_view piece, std::size_t count) {
    std::string result;
    for (std::size_t i = 0; i < count; ++i)
        result += piece;
    return result;
}

std::vector<std::string> paths(const std::vector<EvidenceCitation>& citations) {
    std::vector<std::string> result;
    for (const auto& citation : citations)
        result.push_back(citation.file.path);
    return result;
}

} // namespace

TEST(EvidenceRetriever, TermsOfAQuestion) {
    struct Case {
        std::string query;
        std::vector<std::string> terms;
    };
    // Expected terms are lower-cased, distinct and sorted by bytes, so digits come before letters
    // and "straße" before "über". Single characters are dropped, which is why "don't" leaves just
    // "don", and so are common words such as "show" and "about".
    const std::vector<Case> cases = {
        {"What is it?", {}},
        {"a b c", {}},
        {"A & B", {}},
        {"Tax-return 2023!", {"2023", "return", "tax"}},
        {"don't", {"don"}},
        {"INVOICE invoice Invoice", {"invoice"}},
        {"Show me the files about Café", {"café"}},
        {"cafe\u0301 menu", {"café", "menu"}}, // decomposed input is composed
        {"über_straße", {"straße", "über"}},   // "_" is punctuation, not a letter
        {"e\u0301", {}},                       // one user-perceived character
        {"日本 語", {"日本"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvidenceRetriever::terms(c.query), c.terms) << c.query;
}

TEST(EvidenceRetriever, QueryWithoutTermsLooksAtNothing) {
    // The text contains the question's words, so the empty answer comes from the lack of terms.
    EXPECT_TRUE(
        EvidenceRetriever::answer("What is it?", {evidenceRecord("/a", "what is it")}).empty());
}

TEST(EvidenceRetriever, EveryTermMustBePresent) {
    struct Case {
        std::string query;
        std::string content;
        bool found;
    };
    // Unicode has no single code point for q with an acute accent, so composing the text leaves
    // "caq" followed by a mark. A plain substring search would find it; the match must also end at
    // a character boundary.
    const std::vector<Case> cases = {
        {"INVOICE", "Your Invoice is attached", true},
        {"tax return 2023", "tax and return, tax return again", false},
        {"tax return 2023", "The 2023 tax return", true},
        {"cafe", "Notes from the café", false},      // diacritics count for presence
        {"café", "Notes from the cafe\u0301", true}, // canonical equivalence
        {"CAFÉ", "LE CAFÉ", true},
        {"caq", "the caq\u0301 word", false}, // would end inside a character
        {"caq", "the caq word", true},
        {"report", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EvidenceRetriever::answer(c.query, {evidenceRecord("/x", c.content)}).size(),
                  c.found ? 1u : 0u)
            << c.query << " in " << c.content;
}

TEST(EvidenceRetriever, ExcerptStartsAtTheEarliestTermIgnoringCaseAndDiacritics) {
    // The presence test needs "cafe" in the lower-cased text, the location search finds "CAFÉ"
    // earlier.
    std::string content = repeat("x", 200) + "CAFÉ " + repeat("y", 50) + " cafe menu";
    // "CAFÉ" starts at character 200 and the plain "cafe" at 256. An excerpt placed by the latter
    // would begin at 136 instead of 80.
    auto citations = EvidenceRetriever::answer("cafe", {evidenceRecord("/a", content)});
    ASSERT_EQ(citations.size(), 1u);
    EXPECT_EQ(citations[0].excerpt, content.substr(80)); // 120 characters before "CAFÉ", to the end
}

TEST(EvidenceRetriever, ExcerptBoundsCountUserPerceivedCharacters) {
    const std::string thumb = "\U0001F44D\U0001F3FD"; // one character, two code points
    const std::string accent = "e\u0301";             // one character, decomposed
    struct Case {
        std::string name;
        std::string content;
        std::string excerpt;
    };
    // An excerpt begins at most 120 characters before the match and holds at most 600: 120 + 6 +
    // 474 in the first case, 50 + 6 + 544 in the second. An early match gives its unused lead to
    // the text after it. A late match in a short text still loses its beginning, as 300 characters
    // before it become 120.
    const std::vector<Case> cases = {
        {"match at 1000 of 5000", repeat(thumb, 1000) + "needle" + repeat(accent, 3994),
         repeat(thumb, 120) + "needle" + repeat(accent, 474)},
        {"match within the first 120", repeat(thumb, 50) + "needle" + repeat(thumb, 800),
         repeat(thumb, 50) + "needle" + repeat(thumb, 544)},
        {"short text, late match", repeat(thumb, 300) + "needle" + repeat(thumb, 10),
         repeat(thumb, 120) + "needle" + repeat(thumb, 10)},
        {"short text, early match", "needle" + repeat(accent, 100), "needle" + repeat(accent, 100)},
        {"line breaks of two bytes count once", repeat("\r\n", 200) + "needle",
         repeat("\r\n", 120) + "needle"},
    };
    for (const auto& c : cases) {
        auto citations = EvidenceRetriever::answer("Needle", {evidenceRecord("/a", c.content)});
        ASSERT_EQ(citations.size(), 1u) << c.name;
        EXPECT_EQ(citations[0].excerpt, c.excerpt) << c.name;
    }
}

TEST(EvidenceRetriever, KeepsTheTwelveNewestInDateThenPathOrder) {
    // The oldest match is added first and the newest file does not match, so neither arrival order
    // nor date alone gives the right list.
    std::vector<FileRecord> files;
    files.push_back(evidenceRecord("/old/first-arrival", "budget", 1)); // thirteenth-newest
    for (int i = 0; i < 19; ++i)
        files.push_back(evidenceRecord("/f/" + std::to_string(100 + i), "budget", 100 + i));
    files.push_back(evidenceRecord("/f/b-same", "budget", 118));
    files.push_back(evidenceRecord("/f/a-same", "budget", 118));
    files.push_back(evidenceRecord("/f/no-match", "nothing here", 5000));
    auto citations = EvidenceRetriever::answer("budget", files);
    // Three files share date 118 and are ordered by path, digits before letters. The nine dates
    // from 117 down to 109 complete the twelve.
    std::vector<std::string> expected = {"/f/118", "/f/a-same", "/f/b-same"};
    for (int i = 117; i >= 109; --i)
        expected.push_back("/f/" + std::to_string(i));
    EXPECT_EQ(paths(citations), expected);
}

TEST(EvidenceRetriever, CancellationYieldsNothing) {
    std::stop_source source;
    // Stopped before the call, on a record that would otherwise match.
    source.request_stop();
    EXPECT_TRUE(
        EvidenceRetriever::answer("budget", {evidenceRecord("/a", "budget")}, source.get_token())
            .empty());
}
