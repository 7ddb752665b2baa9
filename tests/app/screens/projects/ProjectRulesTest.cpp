/*
 * Checks the projects screen's rules as plain functions, without a controller or a model. They
 * cover sheet identities, wording, name trimming, which project is selected after a change, and
 * which library files a project lists or its picker offers. The file rules return indexes into a
 * library, so small helpers build a library from paths and turn the indexes back into paths for
 * comparison. The picker's ordering gets the heaviest test, since sorting relies on it being
 * consistent.
 */
#include "screens/projects/ProjectRules.h"

#include "common/Cancelled.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>

namespace tamrel {
namespace {

namespace rules = projectrules;

// Fills in just the path and the name. Without a slash rfind gives npos, and adding one wraps to
// 0, so the whole path becomes the name.
LibraryRecord libraryFile(const std::string& path) {
    LibraryRecord record;
    record.path = path;
    record.name = path.substr(path.rfind('/') + 1);
    return record;
}

// The order of the paths becomes the library order that the tests compare against.
LibraryList libraryOf(const std::vector<std::string>& paths) {
    std::vector<LibraryRecord> records;
    for (const auto& path : paths)
        records.push_back(libraryFile(path));
    return LibraryList(std::move(records));
}

// The indexes must come from a call on this same library, as they mean nothing in another one.
std::vector<std::string> pathsAt(const LibraryList& library,
                                 const std::vector<std::size_t>& indexes) {
    std::vector<std::string> paths;
    for (const std::size_t index : indexes)
        paths.push_back(library[index].path);
    return paths;
}

// In upper case, so that it can be compared directly with the identities, which put the id in
// upper case.
const std::string kId = "0F8FAD5B-D9CB-469F-A165-70867728950E";

TEST(ProjectRules, SheetIdentitiesNameTheProjectInUpperCase) {
    EXPECT_EQ(rules::sheetIdentity(rules::SheetKind::rename, kId),
              "rename-" + QString::fromStdString(kId));
    EXPECT_EQ(rules::sheetIdentity(rules::SheetKind::addFiles, kId),
              "files-" + QString::fromStdString(kId));
    // The same id in lower case must give the same identity, or one project's sheet would count as
    // two different ones.
    EXPECT_EQ(
        rules::sheetIdentity(rules::SheetKind::rename, "0f8fad5b-d9cb-469f-a165-70867728950e"),
        "rename-" + QString::fromStdString(kId));
    // Creating has no project yet, so the id passed along is ignored.
    EXPECT_EQ(rules::sheetIdentity(rules::SheetKind::create, kId), "create");
    EXPECT_EQ(rules::sheetIdentity(rules::SheetKind::none, kId), "");
}

TEST(ProjectRules, Texts) {
    EXPECT_EQ(rules::linkCount(0), "0 linked files");
    EXPECT_EQ(rules::linkCount(1), "1 linked file");
    EXPECT_EQ(rules::linkCount(2), "2 linked files");
    // The number is written without grouping, unlike the counts in the library's own texts.
    EXPECT_EQ(rules::linkCount(1200), "1200 linked files");
    EXPECT_EQ(rules::addButton(0), "Add 0 files");
    EXPECT_EQ(rules::addButton(1), "Add 1 file");
    EXPECT_EQ(rules::addButton(2), "Add 2 files");
    // The same wording for one link as for many.
    EXPECT_EQ(rules::deleteMessage({kId, "Trip", {"/a"}}),
              QStringLiteral("\u201cTrip\u201d and its 1 file links will be removed. Your original "
                             "files will stay untouched."));
    EXPECT_EQ(rules::deleteButton("Trip"), QStringLiteral("Delete \u201cTrip\u201d"));
    EXPECT_EQ(rules::deletedNotice("Trip"), QStringLiteral("Deleted \u201cTrip\u201d"));
    EXPECT_EQ(rules::restoreLabel("Trip"), QStringLiteral("Restore \u201cTrip\u201d"));
    EXPECT_EQ(rules::renameSubtitle("Trip"),
              QStringLiteral("Choose a new name for \u201cTrip\u201d."));
    EXPECT_EQ(rules::pickerHeading("Trip"), QStringLiteral("Add files to \u201cTrip\u201d"));
    EXPECT_EQ(rules::missingNote(3), "3 linked files are outside your current library.");
}

// The confirmation as shown cuts a name longer than its limit to the limit, counting what a
// reader sees as one character (an accented letter, a flag) once, and never splits one.
TEST(ProjectRules, TheShownDeleteMessageCutsOnlyANameBeyondItsLimit) {
    const QString tail = QStringLiteral(
        " and its 2 file links will be removed. Your original files will stay untouched.");
    // One flag is two code points and four UTF-16 units, so five flags are 20 units long yet still
    // fit a limit of 5. The accented letter below is two units. Cutting by units would split them.
    const QString flag = QStringLiteral("\U0001F1F5\U0001F1F9");
    const QString accented = QStringLiteral("e\u0301");
    // The ellipsis counts towards the limit: "abcdef" has six characters, so four are kept and the
    // ellipsis makes five. A name of exactly five is left whole.
    const struct {
        QString name;
        QString shown;
    } cases[] = {
        {"Trip", "Trip"},
        {"abcde", "abcde"},
        {"abcdef", "abcd\u2026"},
        {flag.repeated(5), flag.repeated(5)},
        {flag.repeated(6), flag.repeated(4) + "\u2026"},
        {accented.repeated(7), accented.repeated(4) + "\u2026"},
    };
    for (const auto& c : cases) {
        // Two links, to match the "2 file links" in the tail.
        const ProjectSpace space{kId, c.name.toStdString(), {"/a", "/b"}};
        EXPECT_EQ(rules::shownDeleteMessage(space, 5),
                  QStringLiteral("\u201c") + c.shown + QStringLiteral("\u201d") + tail)
            << c.name.toStdString();
    }
}

TEST(ProjectRules, CleanedNameTrimsEveryKindOfWhiteSpaceButKeepsInnerSpaces) {
    // The two spaces inside " a  b " must survive, so QString::simplified would not do: it would
    // squeeze them into one.
    const struct {
        QString typed;
        QString cleaned;
    } cases[] = {
        {"  \t\n", ""},
        {" a  b ", "a  b"},
        {QStringLiteral("\u0085Trip\u2028"), "Trip"},       // next line, line separator
        {QStringLiteral("\u00a0\u3000Trip\u2003"), "Trip"}, // no-break, ideographic, em space
        {QStringLiteral("\ufeffTrip"), QStringLiteral("\ufeffTrip")}, // not white space
        {"Goa trip", "Goa trip"},
    };
    for (const auto& each : cases)
        EXPECT_EQ(rules::cleanedName(each.typed), each.cleaned) << each.typed.toStdString();
}

TEST(ProjectRules, ShownProjectAndSelectionRules) {
    // The ids differ from the names in case, so a lookup by name instead of id would fail.
    const std::vector<ProjectSpace> spaces{{"A", "a", {}}, {"B", "b", {}}, {"C", "c", {}}};
    EXPECT_EQ(rules::shownProject(spaces, std::nullopt)->id, "A");
    EXPECT_EQ(rules::shownProject(spaces, std::string("B"))->id, "B");
    EXPECT_EQ(rules::shownProject(spaces, std::string("gone"))->id, "A");
    // With no projects there is nothing to fall back on, so callers must expect a null pointer.
    EXPECT_EQ(rules::shownProject({}, std::string("B")), nullptr);

    // A selection that still exists is kept. One that is gone, or no selection at all, becomes the
    // first project, and an empty list gives nullopt.
    EXPECT_EQ(rules::selectionAfterChange(spaces, std::string("B")), "B");
    EXPECT_EQ(rules::selectionAfterChange(spaces, std::string("gone")), "A");
    EXPECT_EQ(rules::selectionAfterChange(spaces, std::nullopt), "A");
    EXPECT_EQ(rules::selectionAfterChange({}, std::string("B")), std::nullopt);

    // Deleting the selected project selects the one after it, the one before it when it was the
    // last; another selection, or none, stays.
    const std::vector<ProjectSpace> before{{"A", "a", {}}, {"B", "b", {}}, {"C", "c", {}}};
    // The list handed over still holds the deleted project, because its neighbours are found from
    // its place there. Deleting C at index 2 finds nothing after it, so B at index 1 is selected.
    const struct {
        std::optional<std::string> selected;
        std::string deleted;
        std::optional<std::string> expected;
    } deletions[] = {
        {"B", "B", "C"},
        {"A", "A", "B"},
        {"C", "C", "B"},
        {"C", "B", "C"},
        {std::nullopt, "B", std::nullopt},
    };
    for (const auto& deletion : deletions)
        EXPECT_EQ(rules::selectionAfterDelete(before, deletion.selected, deletion.deleted),
                  deletion.expected)
            << deletion.deleted;
    // The only project has no neighbour on either side, so nothing is selected.
    EXPECT_EQ(rules::selectionAfterDelete({{"B", "b", {}}}, std::string("B"), "B"), std::nullopt);
    EXPECT_EQ(rules::selectionAfterDelete({}, std::string("B"), "B"), std::nullopt);
}

TEST(ProjectRules, LinkedFilesKeepLibraryOrderAndSkipMissingPaths) {
    const LibraryList library = libraryOf({"/d/A", "/d/B", "/d/C", "/d/D"});
    // The links are given as C, A, gone, B but come back in the library's order, and the path the
    // library does not hold is dropped without an error.
    EXPECT_EQ(pathsAt(library, rules::linkedFiles(library, {"/d/C", "/d/A", "/gone", "/d/B"})),
              (std::vector<std::string>{"/d/A", "/d/B", "/d/C"}));
    EXPECT_TRUE(rules::linkedFiles(library, {}).empty());
    EXPECT_TRUE(rules::linkedFiles(LibraryList(), {"/d/A"}).empty());
    // A path linked twice is listed once.
    EXPECT_EQ(rules::linkedFiles(library, {"/d/B", "/d/B"}).size(), 1u);
}

TEST(ProjectRules, PickerMatchesHideLinkedFilesAndFindNamesAndFolders) {
    const LibraryList library = libraryOf({"/home/u/Trips/beach.jpg", "/home/u/Work/Report.pdf",
                                           "/home/u/Work/notes.txt", "/home/u/Other/IMG10.png"});
    const std::unordered_set<std::string> linked{"/home/u/Work/notes.txt"};
    // Results are ordered by name, not as the library has them: beach, IMG10, Report. A filter of
    // spaces counts as empty, and case is ignored. "trips/" matches across the slash, so the
    // filter is looked for in the path's text and not just in single names.
    const struct {
        QString filter;
        std::vector<std::string> expected;
    } cases[] = {
        {"", {"/home/u/Trips/beach.jpg", "/home/u/Other/IMG10.png", "/home/u/Work/Report.pdf"}},
        {"   ", {"/home/u/Trips/beach.jpg", "/home/u/Other/IMG10.png", "/home/u/Work/Report.pdf"}},
        {"REPORT", {"/home/u/Work/Report.pdf"}},
        {"work", {"/home/u/Work/Report.pdf"}}, // the folder; the linked file stays hidden
        {"trips/", {"/home/u/Trips/beach.jpg"}},
        {"notes", {}},
        {"missing", {}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(pathsAt(library, rules::pickerMatches(library, linked, each.filter)),
                  each.expected)
            << each.filter.toStdString();
}

TEST(ProjectRules, PickerOrdersNumbersByValueAndEqualNamesByPath) {
    const LibraryList library =
        libraryOf({"/b/img10.png", "/b/img2.png", "/a/img2.png", "/c/Img1.png"});
    // Digits compare as numbers, so 2 comes before 10, and the capital in "Img1" does not matter.
    // The two files called img2.png tie on the name, and the path puts /a before /b.
    EXPECT_EQ(
        pathsAt(library, rules::pickerMatches(library, {}, "")),
        (std::vector<std::string>{"/c/Img1.png", "/a/img2.png", "/b/img2.png", "/b/img10.png"}));
}

// Names that differ only in case or digits: a comparison that treats "Report" and "report" as
// equal yet breaks ties on the path only for equal names is not a strict weak ordering.
TEST(ProjectRules, PickerOrderIsAStrictWeakOrderingAndIndependentOfInputOrder) {
    // Three names differ in case alone and three in a number as well, which gives ties on the key
    // beside real differences.
    const std::vector<std::string> paths{"/z/Report.pdf",  "/a/report.pdf",   "/m/REPORT.pdf",
                                         "/a/report2.pdf", "/b/Report10.pdf", "/c/report1.pdf"};
    const rules::NameCollation collation;
    std::vector<rules::PickerEntry> entries;
    for (std::size_t index = 0; index < paths.size(); ++index) {
        const std::string name = paths[index].substr(paths[index].rfind('/') + 1);
        // The collation key is worked out once per entry here, so comparing two entries does not
        // have to collate their names again.
        entries.push_back({collation.key(name), name, paths[index], index});
    }
    // Tries all 216 triples of the six entries. std::sort has undefined behaviour with a
    // comparison that breaks any of these rules, so a wrong order is not the worst that could
    // happen.
    for (const auto& a : entries) {
        EXPECT_FALSE(rules::pickerBefore(a, a));
        for (const auto& b : entries) {
            if (rules::pickerBefore(a, b)) {
                EXPECT_FALSE(rules::pickerBefore(b, a));
            }
            for (const auto& c : entries) {
                if (rules::pickerBefore(a, b) && rules::pickerBefore(b, c)) {
                    EXPECT_TRUE(rules::pickerBefore(a, c));
                }
                // Two entries are equal to the sort when neither comes before the other. That
                // relation has to carry over from a to c as well, which is the rule a badly chosen
                // tie-break violates.
                const bool abEqual = !rules::pickerBefore(a, b) && !rules::pickerBefore(b, a);
                const bool bcEqual = !rules::pickerBefore(b, c) && !rules::pickerBefore(c, b);
                const bool acEqual = !rules::pickerBefore(a, c) && !rules::pickerBefore(c, a);
                if (abEqual && bcEqual) {
                    EXPECT_TRUE(acEqual);
                }
            }
        }
    }

    std::vector<std::size_t> order(paths.size());
    // Starts in ascending order because next_permutation stops after the last arrangement. From
    // any other start it would skip some of the 720.
    std::iota(order.begin(), order.end(), 0);
    std::vector<std::string> first;
    do {
        std::vector<std::string> permuted;
        for (const std::size_t index : order)
            permuted.push_back(paths[index]);
        const LibraryList library = libraryOf(permuted);
        const auto sorted = pathsAt(library, rules::pickerMatches(library, {}, ""));
        // The first arrangement sets the result that the later ones must repeat.
        if (first.empty())
            first = sorted;
        // An assertion that ends the test, so a broken order is reported once and not for hundreds
        // of arrangements.
        ASSERT_EQ(sorted, first);
    } while (std::next_permutation(order.begin(), order.end()));
    // Equal keys: capitals first by code point.
    EXPECT_EQ(first,
              (std::vector<std::string>{"/m/REPORT.pdf", "/z/Report.pdf", "/a/report.pdf",
                                        "/c/report1.pdf", "/a/report2.pdf", "/b/Report10.pdf"}));
}

// The stop is requested before the call, so even a library of one file must notice it. Cancelling
// throws, so a caller cannot mistake a partial list for a finished one.
TEST(ProjectRules, PickerStopsWhenCancelled) {
    const LibraryList library = libraryOf({"/a/x"});
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(rules::pickerMatches(library, {}, "", stop.get_token()), Cancelled);
}

} // namespace
} // namespace tamrel
