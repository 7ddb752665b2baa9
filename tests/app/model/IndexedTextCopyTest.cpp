/*
 * Checks how the indexed texts of several files are joined into one text under a limit on
 * characters. Each row of the table holds files, a limit and the whole expected result, which one
 * parameterised test compares in a single equality. A lone path gives its trimmed text and nothing
 * else; several distinct paths give pieces of name, rule and text. Cancellation needs a stop
 * token, so it has a test of its own.
 */
#include "model/IndexedTextCopy.h"

#include "common/Cancelled.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

const std::string kRule = "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
                          "\u2500\u2500\u2500\u2500";

FileRecord file(const std::string& path, const std::string& content) {
    FileRecord record;
    record.path = path;
    // With no slash in the path, rfind gives npos and adding 1 wraps to 0, so the name is the
    // whole path.
    record.name = path.substr(path.rfind('/') + 1);
    record.content = content;
    return record;
}

struct CopyCase {
    const char* name;
    std::vector<FileRecord> files;
    std::int64_t limit;
    // In order: the text, how many files' texts it holds, how many were left out as blank or over
    // the limit, and whether the limit left any out. A repeated path counts in neither number.
    IndexedTextCopy expected;
};

// Test listings show the case's name rather than its bytes.
void PrintTo(const CopyCase& c, std::ostream* out) {
    *out << c.name;
}

class IndexedTextCopyCases : public ::testing::TestWithParam<CopyCase> {};

TEST_P(IndexedTextCopyCases, AssemblesTheExpectedText) {
    const auto& c = GetParam();
    EXPECT_EQ(IndexedTextCopy::make(c.files, c.limit), c.expected);
}

// kRule must stay defined above these two, because strings at namespace scope in one file are
// initialised in order of definition.
const std::string kTwoFiles = "a.txt\n" + kRule + "\nhello\n\nb.txt\n" + kRule + "\nworld";
const std::string kSecondPiece = "b.txt\n" + kRule + "\nworld";

INSTANTIATE_TEST_SUITE_P(
    Cases, IndexedTextCopyCases,
    ::testing::Values(
        CopyCase{"empty", {}, 100, {"", 0, 0, false}},
        CopyCase{"single file has no heading",
                 {file("/x/a.txt", "  hello \n")},
                 100,
                 {"hello", 1, 0, false}},
        CopyCase{"two files in path order with headings",
                 {file("/x/b.txt", "world"), file("/x/a.txt", " hello\n")},
                 1000,
                 {kTwoFiles, 2, 0, false}},
        CopyCase{"first duplicate path wins and the rest are not counted",
                 {file("/x/a.txt", "first"), file("/x/a.txt", "second")},
                 100,
                 {"first", 1, 0, false}},
        CopyCase{"whitespace only is skipped, headings still used",
                 {file("/x/a.txt", "hello"), file("/x/b.txt", " \n\t"), file("/x/c.txt", "more")},
                 1000,
                 {"a.txt\n" + kRule + "\nhello\n\nc.txt\n" + kRule + "\nmore", 2, 1, false}},
        CopyCase{"zero limit leaves every text out",
                 {file("/x/a.txt", "a"), file("/x/b.txt", "b")},
                 0,
                 {"", 0, 2, true}},
        CopyCase{"negative limit counts as zero", {file("/x/a.txt", "a")}, -5, {"", 0, 1, true}},
        CopyCase{"a later, shorter file still fits",
                 {file("/x/a.txt", std::string(100, 'a')), file("/x/b.txt", "world")},
                 28, // exactly the second piece: 6 + 16 + 1 + 5 characters
                 {kSecondPiece, 1, 1, true}},
        CopyCase{"a piece reaching the limit exactly is kept",
                 {file("/x/a.txt", "hello")},
                 5,
                 {"hello", 1, 0, false}},
        CopyCase{"an emoji of several code points counts as one character",
                 {file("/x/a.txt", "\U0001F469\u200D\U0001F4BB")},
                 1,
                 {"\U0001F469\u200D\U0001F4BB", 1, 0, false}}),
    [](const auto& testCase) {
        // GoogleTest takes only letters, digits and underscores here, so "zero limit leaves every
        // text out" becomes zero_limit_leaves_every_text_out. Names that differ only in
        // punctuation would collide.
        std::string name = testCase.param.name;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(IndexedTextCopy, ThrowsWhenCancelled) {
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(IndexedTextCopy::make({file("/x/a.txt", "a")}, 100, stop.get_token()), Cancelled);
}

} // namespace
} // namespace tamrel
