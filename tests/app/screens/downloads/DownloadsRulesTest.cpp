/*
 * Checks the plain functions behind the downloads screen: which sources are featured, how the
 * picker filters, and how files and counts are worded. Most tests loop over a table of inputs and
 * expected results, streaming the input into the failure message so the broken row is
 * identifiable. Two helpers build groups and turn returned positions back into ids. Only the last
 * test touches shared state, the default QLocale.
 */
#include "screens/downloads/DownloadsRules.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace tamrel {
namespace {

DownloadGroup rulesGroup(const std::string& id, const std::string& symbol = "star") {
    return {.id = id, .name = id, .symbol = symbol, .files = {0}};
}

// featuredGroups returns positions, which are valid only for the same vector that was passed in;
// mapping them to ids keeps the expectations readable and still checks order.
std::vector<std::string> featuredIds(const std::vector<DownloadGroup>& groups,
                                     const std::string& selection) {
    std::vector<std::string> ids;
    for (const std::size_t at : downloads::featuredGroups(groups, selection))
        ids.push_back(groups[at].id);
    return ids;
}

TEST(DownloadsRules, FeaturesFourServicesAndTheSelectedSourceLast) {
    // Input order matters: the website sits second, yet must not appear unless selected, and figma
    // and github fall beyond the first four services.
    const std::vector<DownloadGroup> groups = {
        rulesGroup("gmail"),  rulesGroup("web.example.org", "globe"),
        rulesGroup("slack"),  rulesGroup("drive"),
        rulesGroup("canva"),  rulesGroup("figma"),
        rulesGroup("github"), rulesGroup("unknown", "arrow.down.circle")};
    // A selection already among the first four, or matching no group ("all", "gone"), leaves them
    // unchanged. Any other match takes the fourth slot, so "github" pushes out canva.
    const struct {
        const char* selection;
        std::vector<std::string> ids;
    } cases[] = {
        {"all", {"gmail", "slack", "drive", "canva"}},
        {"slack", {"gmail", "slack", "drive", "canva"}},
        {"web.example.org", {"gmail", "slack", "drive", "web.example.org"}},
        {"unknown", {"gmail", "slack", "drive", "unknown"}},
        {"github", {"gmail", "slack", "drive", "github"}},
        {"gone", {"gmail", "slack", "drive", "canva"}},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(featuredIds(groups, entry.selection), entry.ids) << entry.selection;
    // Fewer than four services: the selected website joins them instead of replacing one.
    EXPECT_EQ(featuredIds({rulesGroup("gmail"), rulesGroup("a.org", "globe")}, "a.org"),
              (std::vector<std::string>{"gmail", "a.org"}));
    EXPECT_TRUE(featuredIds({}, "all").empty());
}

TEST(DownloadsRules, PickerMatchesNameOrIdAsTyped) {
    std::vector<DownloadGroup> groups = {rulesGroup("slack"), rulesGroup("unknown")};
    groups[0].name = "Slack";
    groups[1].name = "Other downloads";
    // Matching ignores case, and an empty query keeps every group. "UNKNOWN" can only hit the id,
    // since that group's name is "Other downloads"; " " hits the space in that name, so the query
    // must not be trimmed.
    const struct {
        const char* query;
        std::vector<std::size_t> matches;
    } cases[] = {{"", {0, 1}}, {"SLA", {0}}, {"UNKNOWN", {1}}, {" ", {1}}, {"zzz", {}}};
    for (const auto& entry : cases)
        EXPECT_EQ(downloads::matchingSources(groups, entry.query), entry.matches) << entry.query;
}

TEST(DownloadsRules, TilesShowTheLastExtension) {
    // Only the last suffix of the file name counts: a dot in a directory, a leading dot or a
    // trailing dot yields an empty string.
    const struct {
        const char* path;
        const char* extension;
    } cases[] = {{"/d/archive.tar.gz", "GZ"}, {"/d/README", ""},  {"/d/.bashrc", ""},
                 {"/d/photo.jpeg", "JPEG"},   {"/d.x/plain", ""}, {"/d/trail.", ""}};
    for (const auto& entry : cases)
        EXPECT_EQ(downloads::tileExtension(entry.path), entry.extension) << entry.path;
}

TEST(DownloadsRules, AFileIsSpokenWithItsSourceSizeAndDate) {
    // An empty source drops out together with its separator, leaving no doubled comma.
    const struct {
        const char* source;
        const char* spoken;
    } cases[] = {{"Gmail", "Invoice.pdf, Gmail, 12 KB, Dec 14, 2026"},
                 {"", "Invoice.pdf, 12 KB, Dec 14, 2026"}};
    for (const auto& entry : cases)
        EXPECT_EQ(downloads::spokenFile(QStringLiteral("Invoice.pdf"),
                                        QString::fromUtf8(entry.source), QStringLiteral("12 KB"),
                                        QStringLiteral("Dec 14, 2026")),
                  entry.spoken);
}

TEST(DownloadsRules, CountsAndKindTitles) {
    // The thousands comma in "1,234 files" depends on the locale, so it is pinned here; the spoken
    // form stays ungrouped.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(downloads::fileCountText(1), "1 file");
    EXPECT_EQ(downloads::fileCountText(0), "0 files");
    EXPECT_EQ(downloads::fileCountText(1234), "1,234 files");
    EXPECT_EQ(downloads::spokenFileCount(1234), "1234 files");
    EXPECT_EQ(downloads::kindMenuTitle(std::nullopt), "All types");
    EXPECT_EQ(downloads::kindMenuTitle(FileKind::application), "Application");
    EXPECT_EQ(downloads::menuKinds().size(), 6u);
    // The default locale is process-wide, so later tests would otherwise inherit US English.
    // EXPECT checks don't abort, so this line runs even after a mismatch.
    QLocale::setDefault(QLocale::system());
}

} // namespace
} // namespace tamrel
