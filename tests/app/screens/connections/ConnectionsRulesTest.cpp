/*
 * Checks the rules that turn a library's files and project spaces into one focus file, its links
 * and a capped list of choices. Cases build files from bare paths and mostly go through one
 * helper, which calls makeConnections and turns the indices it returns back into paths.
 * Expectations can then be read as text, but the indices mean something only against the same
 * vector that was passed in. The last cases cover a cancelled run and the short texts about limits
 * and counts.
 */
#include "common/Cancelled.h"
#include "screens/connections/ConnectionsPresentation.h"

#include <gtest/gtest.h>
#include <stop_token>
#include <string>
#include <vector>

namespace tamrel {
namespace {

// makeConnections accepts this local type, so a path and a name are enough for it to work on.
struct LinkedFile {
    std::string path;
    std::string name;
};

// The name is what follows the last slash. A path without a slash would be kept whole, since npos
// + 1 wraps round to 0.
std::vector<LinkedFile> linkedFiles(const std::vector<std::string>& paths) {
    std::vector<LinkedFile> files;
    for (const std::string& path : paths)
        files.push_back({path, path.substr(path.rfind('/') + 1)});
    return files;
}

// The links as "path: reason", the choices as paths.
struct Shown {
    std::optional<std::string> focus;
    std::vector<std::string> links;
    std::vector<std::string> choices;
    // Counts matches before the cap and without an added focus, so it can differ from
    // choices.size() either way: 150 against 100, or 75 against 76, in the cases below.
    std::int64_t matching = 0;
};

Shown shown(const std::vector<LinkedFile>& files, const std::vector<ProjectSpace>& spaces,
            std::optional<std::string> focus, const QString& query = {}) {
    // The default stop token can never be asked to stop, so calls through this helper run to their
    // end.
    const ConnectionsPresentation made = makeConnections(files, spaces, focus, query, {});
    Shown result;
    if (made.focus)
        result.focus = files[*made.focus].path;
    for (const auto& link : made.related)
        result.links.push_back(files[link.file].path + ": " + link.reason);
    for (std::uint32_t choice : made.choices)
        result.choices.push_back(files[choice].path);
    result.matching = made.matchingChoiceCount;
    return result;
}

TEST(ConnectionsPresentation, LinksByProjectBeforeFolder) {
    const auto files = linkedFiles({"/w/a.txt", "/w/b.txt", "/x/c.txt", "/x/d.txt", "/y/e.txt"});
    const std::vector<ProjectSpace> spaces = {
        {"1", "Other", {"/x/d.txt", "/y/e.txt"}},              // without the focus: no links
        {"2", "Launch", {"/w/b.txt", "/x/c.txt", "/w/a.txt"}}, // first holding the focus
        {"3", "Later", {"/w/a.txt", "/x/c.txt", "/y/e.txt"}},
    };
    // Launch is the first space holding a.txt, so it links b.txt and c.txt. Later holds c.txt too
    // but adds just e.txt, because a file is linked once, under the first reason found. b.txt also
    // shares the folder /w with the focus, yet the project is the reason told.
    const Shown result = shown(files, spaces, "/w/a.txt");
    EXPECT_EQ(result.focus, "/w/a.txt");
    EXPECT_EQ(result.links, (std::vector<std::string>{
                                "/w/b.txt: Both linked to \u201CLaunch\u201D by you",
                                "/x/c.txt: Both linked to \u201CLaunch\u201D by you",
                                "/y/e.txt: Both linked to \u201CLater\u201D by you",
                            }));
}

TEST(ConnectionsPresentation, FocusFallsBackToTheFirstFileAndFoldersCompareAsText) {
    const struct {
        const char* name;
        std::vector<std::string> paths;
        std::optional<std::string> focus;
        std::string expectedFocus;
        std::vector<std::string> expectedLinks;
    } cases[] = {
        {"no focus asked",
         {"/d/a", "/d/b", "/e/c"},
         std::nullopt,
         "/d/a",
         {"/d/b: Same parent folder \u00B7 filesystem"}},
        {"a focus no file has",
         {"/d/a", "/d/b"},
         "/gone",
         "/d/a",
         {"/d/b: Same parent folder \u00B7 filesystem"}},
        {"alone in its folder", {"/d/a", "/e/b"}, "/e/b", "/e/b", {}},
        {"top-level files share the folder /",
         {"/a", "/d/b", "/c"},
         "/c",
         "/c",
         {"/a: Same parent folder \u00B7 filesystem"}},
        {"a subfolder is another folder", {"/d/a", "/d/sub/b"}, "/d/a", "/d/a", {}},
    };
    // With no spaces passed, the parent folder is the only reason left for a link.
    for (const auto& entry : cases) {
        const Shown result = shown(linkedFiles(entry.paths), {}, entry.focus);
        EXPECT_EQ(result.focus, entry.expectedFocus) << entry.name;
        EXPECT_EQ(result.links, entry.expectedLinks) << entry.name;
    }
    EXPECT_EQ(connectionFolderOf("/a.txt"), "/");
    EXPECT_EQ(connectionFolderOf("/d/e/f.txt"), "/d/e");
}

TEST(ConnectionsPresentation, AnEmptyLibraryGivesTheEmptyPresentation) {
    // The space and the requested focus both name /a, but neither can bring in a file the library
    // lacks.
    const std::vector<ProjectSpace> spaces = {{"1", "P", {"/a"}}};
    EXPECT_EQ(makeConnections(std::vector<LinkedFile>{}, spaces, std::string("/a"),
                              QStringLiteral("x"), {}),
              ConnectionsPresentation{});
}

TEST(ConnectionsPresentation, LinksStopAtTwelveInLibraryOrder) {
    std::vector<std::string> paths;
    for (int i = 0; i < 20; ++i)
        paths.push_back("/d/f" + std::to_string(100 + i));
    // The focus takes no place among its own links: f100 to f104 give five and f106 to f112 the
    // other seven, so the twelfth is f112 and not f111.
    const Shown result = shown(linkedFiles(paths), {}, "/d/f105");
    ASSERT_EQ(result.links.size(), 12u);
    EXPECT_EQ(result.links.front(), "/d/f100: Same parent folder \u00B7 filesystem");
    EXPECT_EQ(result.links.back(), "/d/f112: Same parent folder \u00B7 filesystem");
}

TEST(ConnectionsPresentation, ChoicesCapAtAHundredWithTheFocusFirstWhenNotAmongThem) {
    std::vector<std::string> paths;
    // Even numbers are .txt and odd ones .pdf, which makes 75 of each, from f100.txt to f249.pdf.
    for (int i = 0; i < 150; ++i)
        paths.push_back("/d/f" + std::to_string(100 + i) + (i % 2 ? ".pdf" : ".txt"));
    const auto files = linkedFiles(paths);
    const struct {
        const char* name;
        std::string focus;
        QString query;
        // Includes a focus put in front from outside the list: 100 + 1 for f230.txt, which lies
        // past the cap, and 75 + 1 for f101.pdf, which the filter rejects.
        std::size_t choices;
        std::string first;
        std::int64_t matching;
    } cases[] = {
        {"white space is no filter, focus among the first hundred", "/d/f110.txt",
         QStringLiteral(" \n\t"), 100, "/d/f100.txt", 150},
        {"focus beyond the first hundred matches", "/d/f230.txt", {}, 101, "/d/f230.txt", 150},
        {"focus not matching the filter", "/d/f101.pdf", QStringLiteral("TXT"), 76, "/d/f101.pdf",
         75},
        {"a matching focus keeps its place", "/d/f104.txt", QStringLiteral(".txt"), 75,
         "/d/f100.txt", 75},
        {"the folder part matches through the path", "/d/f100.txt", QStringLiteral("/D/"), 100,
         "/d/f100.txt", 150},
    };
    for (const auto& entry : cases) {
        const Shown result = shown(files, {}, entry.focus, entry.query);
        EXPECT_EQ(result.choices.size(), entry.choices) << entry.name;
        ASSERT_FALSE(result.choices.empty()) << entry.name;
        EXPECT_EQ(result.choices.front(), entry.first) << entry.name;
        EXPECT_EQ(result.matching, entry.matching) << entry.name;
        // Exactly one, so a focus already among the choices is not added a second time.
        EXPECT_EQ(std::count(result.choices.begin(), result.choices.end(), entry.focus), 1)
            << entry.name;
    }
}

TEST(ConnectionsPresentation, FindingIgnoresCaseBeyondAscii) {
    const auto files = linkedFiles({"/d/Résumé.pdf", "/d/resume.txt", "/d/\u00C9t\u00E9.png"});
    // resume.txt stays out: case is folded but accents still count. In the check after this one,
    // Résumé.pdf does not match and is listed only because it is the focus.
    EXPECT_EQ(shown(files, {}, std::nullopt, QStringLiteral("RÉSUMÉ")).choices,
              (std::vector<std::string>{"/d/Résumé.pdf"}));
    // A decomposed query finds the composed name.
    EXPECT_EQ(shown(files, {}, "/d/Résumé.pdf", QStringLiteral("e\u0301te\u0301")).choices,
              (std::vector<std::string>{"/d/Résumé.pdf", "/d/\u00C9t\u00E9.png"}));
}

TEST(ConnectionsPresentation, ACancelledRunGivesNothing) {
    std::stop_source stop;
    // The stop is requested before the call, so the run must notice it by itself and throw rather
    // than return a partial result.
    stop.request_stop();
    const auto files = linkedFiles({"/d/a", "/d/b"});
    EXPECT_THROW(makeConnections(files, {}, std::nullopt, {}, stop.get_token()), Cancelled);
}

TEST(ConnectionsTexts, LimitNoteAndLinkCount) {
    // Exactly 100 matches are all shown, so there is nothing to note.
    EXPECT_EQ(choiceLimitNote(100), QString());
    EXPECT_EQ(choiceLimitNote(1234),
              QStringLiteral("Showing the first 100 of 1,234 matches. Search a name or full path "
                             "to find another file."));
    EXPECT_EQ(visibleLinksText(0), QStringLiteral("0 visible links"));
    EXPECT_EQ(visibleLinksText(1), QStringLiteral("1 visible link"));
}

} // namespace
} // namespace tamrel
