/*
 * Checks the texts that describe a file: its kind, where it was downloaded from, a preview of its
 * content, and whether a new name can go on to review. Most tests run over tables of named cases,
 * and each group hands its inputs straight to the text functions, with no window or model. The
 * preview is tested twice, once for its length and once for the control characters it leaves out.
 */
#include "views/FileDetailsTexts.h"

#include <QList>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

using namespace fileDetailsTexts;

// Only the first letter is raised, so an abbreviation reads "Pdf", not "PDF".
TEST(FileDetailsTextsTest, KindShowsItsRawNameWithACapitalFirstLetter) {
    EXPECT_EQ(kindLabel(FileKind::image), "Image");
    EXPECT_EQ(kindLabel(FileKind::pdf), "Pdf");
}

struct SourceCase {
    const char* name;
    std::optional<std::string> sourceURL;
    QString downloadedFrom;
    QString sourceAddress;
};

class InspectorSourceTest : public testing::TestWithParam<SourceCase> {};

// Both texts come from the same optional address and can differ in outcome: text that is no web
// address names no origin, yet is still shown as the address.
TEST_P(InspectorSourceTest, NamesWhereTheFileCameFrom) {
    EXPECT_EQ(downloadedFrom(GetParam().sourceURL), GetParam().downloadedFrom);
    EXPECT_EQ(sourceAddress(GetParam().sourceURL), GetParam().sourceAddress);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, InspectorSourceTest,
    testing::Values(
        SourceCase{"None", std::nullopt, "Not saved with this file", "Not available"},
        SourceCase{"NotAWebAddress", "ftp-ish text", "Not saved with this file", "ftp-ish text"},
        SourceCase{"OtherHost", "https://www.example.org/a.zip", "example.org",
                   "https://www.example.org/a.zip"},
        // Hidden characters cannot make an address pass for another: the host names
        // no origin and the line shows them escaped.
        SourceCase{"RightToLeftOverride", "https://evil\u202Emoc.elgoog/x",
                   "Not saved with this file", "https://evil%E2%80%AEmoc.elgoog/x"},
        SourceCase{"ZeroWidthSpace", "https://git\u200Bhub.com/a.zip", "Not saved with this file",
                   "https://git%E2%80%8Bhub.com/a.zip"},
        SourceCase{"LineBreaksAndControls",
                   "https://example.org/a\nb\r\tc\x1B[2J\u2028d\u0085e.zip", "example.org",
                   "https://example.org/a%0Ab%0D%09c%1B[2J%E2%80%A8d%C2%85e.zip"},
        SourceCase{"LettersOfOtherScripts", "https://b\u00FCcher.de/\u00E4rger \u05D0.pdf",
                   QString::fromUtf8("b\u00FCcher.de"),
                   QString::fromUtf8("https://b\u00FCcher.de/\u00E4rger \u05D0.pdf")}),
    [](const testing::TestParamInfo<SourceCase>& testCase) {
        // The name becomes part of the test's name, so it must be unique in its table and hold
        // only letters, digits and underscores.
        return std::string(testCase.param.name);
    });

struct PreviewCase {
    const char* name;
    std::string content;
    // Counted in code points, not in characters as the user sees them, so it can exceed 6000 for a
    // preview that is not cut.
    std::size_t shownCharacters;
    bool cut;
};

class InspectorPreviewTest : public testing::TestWithParam<PreviewCase> {};

TEST_P(InspectorPreviewTest, ShowsAtMostSixThousandCharacters) {
    TextPreview preview = textPreview(GetParam().content);
    EXPECT_EQ(preview.isCut, GetParam().cut);
    // Converted to UCS-4 because a QString counts UTF-16 units, in which each person of the family
    // emoji takes two.
    EXPECT_EQ(static_cast<std::size_t>(preview.text.toUcs4().size()), GetParam().shownCharacters);
}

// A family emoji: five code points, one character as the user sees it.
const std::string kFamily = "\U0001F468\u200D\U0001F469\u200D\U0001F467";

// With 5999 letters the emoji is the 6000th character, so all of it stays and the text has 6004
// code points. After 6000 letters it is left out whole, not split at its joiners.
INSTANTIATE_TEST_SUITE_P(
    Lengths, InspectorPreviewTest,
    testing::Values(PreviewCase{"Exactly6000", std::string(6000, 'a'), 6000, false},
                    PreviewCase{"6001", std::string(6001, 'a'), 6000, true},
                    PreviewCase{"EmojiCountOnce", std::string(5999, 'a') + kFamily, 5999 + 5,
                                false},
                    PreviewCase{"EmojiPastTheLimit", std::string(6000, 'a') + kFamily, 6000, true}),
    [](const testing::TestParamInfo<PreviewCase>& testCase) {
        return std::string(testCase.param.name);
    });

// Indexed text is shown and spoken as plain text: a PDF's page breaks and the other ways of
// ending a line become line breaks, tabs stay, and no other control character reaches the view.
struct PlainTextCase {
    const char* name;
    std::string content;
    QString shown;
};

// GoogleTest finds this overload through the type's namespace and prints the case name instead of
// raw control characters.
void PrintTo(const PlainTextCase& plain, std::ostream* out) {
    *out << plain.name;
}

class InspectorPlainTextTest : public testing::TestWithParam<PlainTextCase> {};

TEST_P(InspectorPlainTextTest, ShowsNoControlCharacters) {
    EXPECT_EQ(textPreview(GetParam().content).text, GetParam().shown);
}

// A carriage return followed by a line feed gives one break, not two. Of an escape sequence only
// the escape character goes, so "[2J" remains. The literal is split after \x07 because the "c"
// would otherwise be read as another hex digit, and the null is added as a char because a C string
// would end there.
INSTANTIATE_TEST_SUITE_P(
    Controls, InspectorPlainTextTest,
    testing::Values(PlainTextCase{"PdfPageBreak", "end of page one\fPage two",
                                  "end of page one\nPage two"},
                    PlainTextCase{"LineBreaksOfEveryKind", "a\r\nb\rc\vd\u0085e\u2028f\u2029g\nh",
                                  "a\nb\nc\nd\ne\nf\ng\nh"},
                    PlainTextCase{"TabsStay", "name\tamount", "name\tamount"},
                    PlainTextCase{"OtherControlsAreLeftOut",
                                  std::string("a\x1B[2Jb\x07"
                                              "c\x7F") +
                                      '\0' + "d\u0080\u009Fe",
                                  QStringLiteral("a[2Jbcde")},
                    PlainTextCase{"TextOfOtherScriptsAsWritten", "\u05D0\u200F b\u00FCcher",
                                  QString::fromUtf8("\u05D0\u200F b\u00FCcher")}),
    [](const testing::TestParamInfo<PlainTextCase>& testCase) {
        return std::string(testCase.param.name);
    });

// An empty name is refused although it differs from the current one. A trailing space or a change
// of case is enough to count as another name, so nothing is trimmed or case-folded before
// comparing.
TEST(FileDetailsTextsTest, RenameNeedsAnyOtherNameComparedExactly) {
    EXPECT_FALSE(canReviewRename("", "Plan.pdf"));
    EXPECT_FALSE(canReviewRename("Plan.pdf", "Plan.pdf"));
    EXPECT_TRUE(canReviewRename("Plan.pdf ", "Plan.pdf"));
    EXPECT_TRUE(canReviewRename("plan.pdf", "Plan.pdf"));
}

} // namespace
} // namespace tamrel::test
