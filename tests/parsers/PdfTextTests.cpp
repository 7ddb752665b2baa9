/*
 * Builds small PDFs with makePdf, reads them by path through readPdfTextAt and checks the text
 * together with its outcome. The outcome separates a document read in full from one cut by the
 * page or character limit, one without text, one that is locked and one that is invalid. Numbered
 * marker lines show which pages made it into the text.
 */
#include "common/Unicode.h"
#include "parsers/ParseFile.h"
#include "platform/TestPdf.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::makePdf;
using test::TempDir;

std::vector<std::vector<std::string>> numberedPages(int count, int linesPerPage = 1,
                                                    std::size_t lineLength = 20) {
    std::vector<std::vector<std::string>> pages;
    for (int i = 1; i <= count; ++i) {
        // The word after the number keeps a search for page 10 from also matching page 100.
        std::string line = "page" + std::to_string(i) + "marker ";
        // Pads but never shortens, so the marker survives: "page1marker " has 12 characters and
        // gets eight "x" to reach 20.
        line.resize(std::max(line.size(), lineLength), 'x');
        pages.push_back(std::vector<std::string>(linesPerPage, line));
    }
    return pages;
}

TEST(PdfTextTest, ReadsEveryPageEachEndedByALineFeed) {
    TempDir dir;
    const std::string path =
        dir.createFile("a.pdf", makePdf({{"Quarterly report"}, {"Second page"}}));
    PdfText result = test::readPdfTextAt(path);
    EXPECT_EQ(result.outcome, PdfText::Outcome::complete);
    EXPECT_NE(result.text.find("Quarterly report"), std::string::npos);
    EXPECT_NE(result.text.find("Second page"), std::string::npos);
    // Pages must appear in document order.
    EXPECT_LT(result.text.find("Quarterly"), result.text.find("Second"));
    EXPECT_EQ(result.text.back(), '\n');
}

TEST(PdfTextTest, PagesWithoutTextGiveOnlyTheirLineFeeds) {
    TempDir dir;
    const std::string path = dir.createFile("blank.pdf", makePdf({{}, {}, {}}));
    PdfText result = test::readPdfTextAt(path);
    // The text itself need not be empty here, since pages leave line feeds behind. The outcome
    // goes by what remains after trimming.
    EXPECT_EQ(result.outcome, PdfText::Outcome::noText);
    EXPECT_EQ(unicode::trimmed(result.text), "");
}

TEST(PdfTextTest, PageLimit) {
    TempDir dir;
    PdfText long150 = test::readPdfTextAt(dir.createFile("150.pdf", makePdf(numberedPages(150))));
    EXPECT_EQ(long150.outcome, PdfText::Outcome::partial);
    EXPECT_NE(long150.text.find("page100marker"), std::string::npos);
    // Page 100 is in and page 101 is out, so the limit is 100 pages.
    EXPECT_EQ(long150.text.find("page101marker"), std::string::npos);

    PdfText exactly100 =
        test::readPdfTextAt(dir.createFile("100.pdf", makePdf(numberedPages(100))));
    // A document that ends exactly at the limit lost nothing, so it is complete and not partial.
    EXPECT_EQ(exactly100.outcome, PdfText::Outcome::complete);
    EXPECT_NE(exactly100.text.find("page100marker"), std::string::npos);
}

TEST(PdfTextTest, CharacterLimitStopsReadingAndCutsTheText) {
    TempDir dir;
    // About 6,000 characters a page: the limit is passed well before the last of 60 pages.
    const std::string path = dir.createFile("big.pdf", makePdf(numberedPages(60, 60, 100)));
    PdfText result = test::readPdfTextAt(path);
    // 60 pages stay under the page limit, so only the character limit can make this partial.
    EXPECT_EQ(result.outcome, PdfText::Outcome::partial);
    // The cut is exact and counts graphemes, the same unit the text files are measured in.
    EXPECT_EQ(unicode::graphemeCount(result.text), kTextCharacterLimit);
    EXPECT_EQ(result.text.find("page60marker"), std::string::npos);
}

TEST(PdfTextTest, LockedAndInvalidDocuments) {
    TempDir dir;
    const std::string locked = dir.createFile("locked.pdf", makePdf({{"hidden"}}, "user-pass"));
    EXPECT_EQ(test::readPdfTextAt(locked).outcome, PdfText::Outcome::locked);
    EXPECT_EQ(test::readPdfTextAt(locked).text, "");
    EXPECT_EQ(test::readPdfTextAt(dir.createFile("junk.pdf", "not a pdf at all")).outcome,
              PdfText::Outcome::invalid);
    // A missing file reaches the parser as descriptor -1 and gives the same outcome as junk.
    EXPECT_EQ(test::readPdfTextAt(dir / "missing.pdf").outcome, PdfText::Outcome::invalid);
}

} // namespace
} // namespace tamrel
