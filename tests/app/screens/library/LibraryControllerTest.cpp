/*
 * Drives a `LibraryController` with a fake source, a hand-moved clock and a hand-run executor, so
 * that a test decides when a pause ends and when background work finishes. A test fills the
 * source, attaches the controller, then acts on either side and compares what the controller shows
 * with what the source received. Many checks stand on purpose between an action and the next
 * `settle`, because what is shown while work is still queued matters as much as the end result.
 * Adding or moving a `settle` can therefore empty a test of its meaning. The expected numbers rest
 * on pages of 200 files and on the record times made by `numberedFiles`.
 */
#include "screens/library/LibraryController.h"

#include "screens/library/FakeLibrarySource.h"
#include "support/ManualClock.h"
#include "support/ManualExecutor.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// Builds records whose names and times follow their index: `numberedFiles(3, "/b")` gives
// /b/file0.txt at time 1000 up to /b/file2.txt at 1002. Two calls with different folders give
// distinct paths but repeat the same times.
std::vector<LibraryRecord> numberedFiles(int count, const std::string& folder = "/lib",
                                         FileKind kind = FileKind::document) {
    std::vector<LibraryRecord> records;
    for (int index = 0; index < count; ++index) {
        LibraryRecord record;
        record.name = "file" + std::to_string(index) + ".txt";
        record.path = folder + "/" + record.name;
        record.kind = kind;
        record.size = 1000;
        // A higher index is a newer file. The screen opens with the newest first, so of 450 files
        // file449 is row 0 and file0 is the last row.
        record.modifiedAt = 1000 + index;
        records.push_back(record);
    }
    return records;
}

// The controller is given a plain pointer to `source`, which the fixture owns. Members are
// destroyed in reverse order, so `source` has to stay declared before `controller` to outlive it.
struct LibraryControllerTest : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    FakeLibrarySource source;
    std::unique_ptr<LibraryController> controller = std::make_unique<LibraryController>();

    // What the first presentation should show must be in `source` before this call. A test that
    // needs to see the state before that presentation calls `attach` itself.
    void open() {
        controller->attach(&source, TaskServices{clock, executor});
        settle(*executor);
    }
    // The controller goes first, then the sleepers wake, then the work they queue runs. Every test
    // thus also ends with late work finishing after its controller is gone; settling before
    // `wakeAll` would leave that work queued.
    void TearDown() override {
        controller.reset();
        clock->wakeAll();
        settle(*executor);
    }
};

TEST_F(LibraryControllerTest, SearchesOnceAPauseAfterTheLastKeystroke) {
    open();
    clock->advance(0.3);
    deliver();
    const int shown = source.searches; // the search that runs when the screen is shown
    EXPECT_EQ(shown, 1);
    // The keystrokes are 0.15 apart and span 0.6 in all, longer than the pause. A pause counted
    // from the first keystroke would have ended inside the loop, so the unchanged count shows that
    // each keystroke starts it again.
    for (const char* typed : {"i", "in", "inv", "invo"}) {
        source.setQuery(QString::fromUtf8(typed));
        clock->advance(0.15);
        deliver();
    }
    EXPECT_EQ(source.searches, shown);
    // This makes 0.15 + 0.06 = 0.21 since the last keystroke, just past the typing pause.
    clock->advance(0.06);
    deliver();
    EXPECT_EQ(source.searches, shown + 1);
    clock->advance(5);
    deliver();
    EXPECT_EQ(source.searches, shown + 1);
}

TEST_F(LibraryControllerTest, ShowsLoadingThenTheFilesAndTheirCounts) {
    source.filesList = asLibrary(numberedFiles(250));
    // Attached without `open()`, since the loading state and the zero counts can be seen only
    // before the executor runs.
    controller->attach(&source, TaskServices{clock, executor});
    EXPECT_EQ(controller->contentState(), LibraryController::Loading);
    EXPECT_EQ(controller->bottomCount(), u"Showing 0 of 0 items");
    EXPECT_FALSE(controller->hasCurrentFilters());
    settle(*executor);
    EXPECT_EQ(controller->contentState(), LibraryController::Files);
    EXPECT_TRUE(controller->hasCurrentFilters());
    EXPECT_EQ(controller->title(), u"All files");
    EXPECT_EQ(controller->files()->rowCount(), 200);
    // The numbers go through `QLocale` as the expected text must match whatever digits and
    // separators the machine's locale uses.
    EXPECT_EQ(controller->bottomCount(),
              QStringLiteral("Showing %1 of %2 items")
                  .arg(QLocale().toString(200), QLocale().toString(250)));
    EXPECT_TRUE(controller->showsLoadMoreFiles());
    controller->loadMoreFiles();
    EXPECT_EQ(controller->files()->rowCount(), 250);
    EXPECT_FALSE(controller->showsLoadMoreFiles());
    // The columns have a count text of their own: the total alone, without the number shown.
    controller->setLayout(LibraryController::Columns);
    EXPECT_EQ(controller->bottomCount(), QStringLiteral("%1 items").arg(QLocale().toString(250)));
}

TEST_F(LibraryControllerTest, EmptyStates) {
    open();
    EXPECT_EQ(controller->contentState(), LibraryController::EmptyLibrary);
    // The library needs files before the search, so that the second empty state can come only from
    // the search and not from an empty library.
    source.publishFiles(numberedFiles(3));
    settle(*executor);
    source.setQuery(QStringLiteral("nothing like this"));
    settle(*executor);
    // The search found nothing: empty at once, no loading phase.
    EXPECT_EQ(controller->contentState(), LibraryController::NoMatches);
    EXPECT_EQ(controller->title(), u"Search results");
}

TEST_F(LibraryControllerTest, DropsAPresentationForFiltersNoLongerShown) {
    std::vector<LibraryRecord> records = numberedFiles(5);
    records.push_back(numberedFiles(1, "/media", FileKind::video).front());
    source.filesList = asLibrary(records);
    open();
    // Two changes with no `settle` between them leave two runs queued, the one for images ahead of
    // the one for videos.
    source.setLibraryKind(FileKind::image);
    source.setLibraryKind(FileKind::video);
    EXPECT_FALSE(controller->hasCurrentFilters());
    // The superseded run finishes last but one: its result is dropped.
    ASSERT_EQ(executor->pending(), 2u);
    executor->runFirst();
    deliver();
    EXPECT_FALSE(controller->hasCurrentFilters());
    // Still the presentation made by `open()`, which had no kind filter. The image result arrived,
    // but the source asks for videos by now.
    EXPECT_EQ(controller->presentedKey()->kind, std::nullopt);
    executor->runFirst();
    deliver();
    EXPECT_TRUE(controller->hasCurrentFilters());
    EXPECT_EQ(controller->files()->rowCount(), 1);
    EXPECT_EQ(controller->title(), u"Videos");
}

TEST_F(LibraryControllerTest, ANewRevisionKeepsTheOldListUsable) {
    source.filesList = asLibrary(numberedFiles(4));
    open();
    source.publishFiles(numberedFiles(6));
    // Only the records changed, not the filters, so the four old rows still count as current until
    // the new presentation replaces them.
    EXPECT_TRUE(controller->hasCurrentFilters());
    EXPECT_EQ(controller->files()->rowCount(), 4);
    settle(*executor);
    EXPECT_EQ(controller->files()->rowCount(), 6);
}

// The screen keeps what it learnt about a snapshot for the next presentation of it, and never
// for another snapshot: every ordering of a new library lists the new records.
TEST_F(LibraryControllerTest, EachSnapshotIsPresentedFromItsOwnRecords) {
    source.filesList = asLibrary(numberedFiles(4, "/old"));
    open();
    // Going through every ordering of the old library first gives the screen the chance to keep
    // something for each of them; without this pass the second loop could not catch a stale list.
    for (const FileOrdering ordering : kAllFileOrderings) {
        controller->setOrdering(QString::fromUtf8(title(ordering)));
        settle(*executor);
    }
    source.publishFiles(numberedFiles(3, "/new"));
    settle(*executor);
    for (const FileOrdering ordering : kAllFileOrderings) {
        controller->setOrdering(QString::fromUtf8(title(ordering)));
        settle(*executor);
        // Stops the test on a wrong count, because the loop below reads rows 0 to 2 and must not
        // ask for a row that does not exist.
        ASSERT_EQ(controller->files()->rowCount(), 3) << title(ordering);
        for (int row = 0; row < 3; ++row)
            EXPECT_TRUE(controller->files()->record(row)->path.starts_with("/new/"));
        EXPECT_EQ(controller->folders()->rowCount(), 1);
    }
}

TEST_F(LibraryControllerTest, LoadMoreMatchesGrowsThePageOnlyForTheSameFilters) {
    source.filesList = asLibrary(numberedFiles(10));
    source.queryText = QStringLiteral("file");
    source.resultsList = asResults(numberedFiles(200));
    source.moreResults = true;
    open();
    // The two offers differ: all 200 matches already fit on the page, so there are no more files
    // to show, while the source says that more matches can be found. The same fact puts the plus
    // sign in the count.
    EXPECT_FALSE(controller->showsLoadMoreFiles());
    EXPECT_TRUE(controller->showsLoadMoreMatches());
    EXPECT_EQ(controller->countSummary(),
              QStringLiteral("%1+ matches").arg(QLocale().toString(200)));

    source.nextPage = numberedFiles(50, "/more");
    controller->loadMoreMatches();
    ASSERT_TRUE(source.pendingLoad);
    // The load stays suspended until woken, which lets a test change things while it is under way.
    // The page then grows by what arrived: 200 + 50 = 250.
    source.pendingLoad->wake();
    settle(*executor);
    EXPECT_EQ(controller->filePage().limit, 250);
    EXPECT_EQ(controller->files()->rowCount(), 250);

    // The kind changes before the model answers: the page stays.
    controller->loadMoreMatches();
    // The new kind puts the page back to 200. Had the late answer still widened it, the limit
    // would be 250.
    source.setLibraryKind(FileKind::document);
    source.nextPage = numberedFiles(50, "/even-more");
    source.pendingLoad->wake();
    settle(*executor);
    EXPECT_EQ(controller->filePage().limit, 200);

    // Nothing more found: the page stays.
    settle(*executor);
    controller->loadMoreMatches();
    source.nextPage.clear();
    source.pendingLoad->wake();
    settle(*executor);
    EXPECT_EQ(controller->filePage().limit, 200);
}

TEST_F(LibraryControllerTest, LoadMoreMatchesDoesNothingOnceTheScreenIsGone) {
    source.queryText = QStringLiteral("file");
    source.resultsList = asResults(numberedFiles(200));
    source.moreResults = true;
    open();
    controller->loadMoreMatches();
    // The load is still pending here. The source belongs to the fixture and takes the page all the
    // same, 200 + 50 = 250 results, but no controller is left to widen.
    controller.reset();
    source.nextPage = numberedFiles(50, "/more");
    source.pendingLoad->wake();
    settle(*executor); // must neither crash nor touch the gone controller (ASan)
    EXPECT_EQ(source.resultsList->size(), 250u);
}

TEST_F(LibraryControllerTest, SelectionFollowsClicksAndClearsOnFilterChanges) {
    source.filesList = asLibrary(numberedFiles(5));
    open();
    controller->select(QStringLiteral("/lib/file1.txt"), false);
    // The second argument adds to the selection instead of replacing it. The focus stays on the
    // file picked first.
    controller->select(QStringLiteral("/lib/file3.txt"), true);
    EXPECT_EQ(source.ids, (std::set<std::string>{"/lib/file1.txt", "/lib/file3.txt"}));
    ASSERT_TRUE(source.focused);
    EXPECT_EQ(source.focused->path, "/lib/file1.txt");
    EXPECT_EQ(controller->selectedCount(), 2);
    controller->copyText();
    ASSERT_EQ(source.copied.size(), 1u);
    EXPECT_EQ(source.copied.front().size(), 2u);

    controller->select(QStringLiteral("/lib/file4.txt"), false);
    EXPECT_EQ(source.ids, std::set<std::string>{"/lib/file4.txt"});
    EXPECT_EQ(source.focused->path, "/lib/file4.txt");

    controller->setOrdering(QStringLiteral("Name")); // reordering keeps the selection
    EXPECT_EQ(source.ids.size(), 1u);
    // Checked without a `settle`: the selection and the focus must be gone as soon as the filters
    // change, not when the new list arrives.
    source.setPreset(QStringLiteral("recent"));
    EXPECT_TRUE(source.ids.empty());
    EXPECT_FALSE(source.focused);

    // In select mode a plain click toggles: file0 goes in, file2 goes in, file0 comes out, which
    // leaves file2 alone with the focus.
    controller->toggleSelectMode();
    controller->select(QStringLiteral("/lib/file0.txt"), false);
    controller->select(QStringLiteral("/lib/file2.txt"), false);
    controller->select(QStringLiteral("/lib/file0.txt"), false);
    EXPECT_EQ(source.ids, std::set<std::string>{"/lib/file2.txt"});
    EXPECT_EQ(source.focused->path, "/lib/file2.txt");
}

TEST_F(LibraryControllerTest, ASelectedSearchHitMissingFromTheLibraryFocusesNothing) {
    source.filesList = asLibrary(numberedFiles(2));
    source.queryText = QStringLiteral("x");
    source.resultsList = asResults(numberedFiles(2, "/elsewhere"));
    open();
    // The identifier is kept though the library has no such path, but the focus needs a library
    // record, and /elsewhere is only among the results.
    controller->select(QStringLiteral("/elsewhere/file0.txt"), false);
    EXPECT_EQ(source.ids, std::set<std::string>{"/elsewhere/file0.txt"});
    EXPECT_FALSE(source.focused);
}

TEST_F(LibraryControllerTest, TableGesturesWriteTheSelection) {
    source.filesList = asLibrary(numberedFiles(5));
    open();
    // By name, row N is fileN. In the opening order row 1 would be file3, and the expected paths
    // below would not hold.
    controller->setOrdering(QStringLiteral("Name"));
    settle(*executor);
    controller->tableClick(1, false, false);
    // The last argument extends from the row clicked before, so rows 1 to 3 are selected. The move
    // that follows goes one down from row 3 and leaves row 4 alone.
    controller->tableClick(3, false, true);
    EXPECT_EQ(source.ids,
              (std::set<std::string>{"/lib/file1.txt", "/lib/file2.txt", "/lib/file3.txt"}));
    controller->tableMove(1, false);
    EXPECT_EQ(source.ids, std::set<std::string>{"/lib/file4.txt"});
    EXPECT_EQ(source.focused->path, "/lib/file4.txt");
}

TEST_F(LibraryControllerTest, ColumnsBrowserFollowsTheChosenFolder) {
    // /b is put in first so that /a can lead the folders only by its name, and /a holds 201 files,
    // one more than a page.
    std::vector<LibraryRecord> records = numberedFiles(3, "/b");
    const auto more = numberedFiles(201, "/a");
    records.insert(records.end(), more.begin(), more.end());
    source.filesList = asLibrary(records);
    open();
    controller->setLayout(LibraryController::Columns);
    EXPECT_EQ(controller->folders()->rowCount(), 2);
    EXPECT_EQ(controller->activeFolder(), u"/a");
    EXPECT_EQ(controller->folderFiles()->rowCount(), 200);
    EXPECT_TRUE(controller->showsLoadMoreFolderFiles());
    controller->loadMoreFolderFiles();
    EXPECT_EQ(controller->folderFiles()->rowCount(), 201);
    controller->setFolder(QStringLiteral("/b"));
    EXPECT_EQ(controller->filePage().limit, 200); // each folder opens on its first page
    EXPECT_EQ(controller->folderFiles()->rowCount(), 3);
    EXPECT_EQ(controller->folderFooter(), u"Showing 3 of 3");
    // A folder that is not in the library falls back to the first one rather than showing an empty
    // column.
    controller->setFolder(QStringLiteral("/gone"));
    EXPECT_EQ(controller->activeFolder(), u"/a");
}

// The columns open on the folder of the selected file while no folder is chosen, or a file was
// selected since one was; a folder chosen with the selection as it stands stays.
TEST_F(LibraryControllerTest, TheColumnsOpenTheSelectedFilesFolderUnlessOneWasChosenSince) {
    std::vector<LibraryRecord> records = numberedFiles(3, "/b");
    const auto more = numberedFiles(2, "/a");
    records.insert(records.end(), more.begin(), more.end());
    source.filesList = asLibrary(records);
    open();
    controller->setLayout(LibraryController::Columns);
    ASSERT_EQ(controller->activeFolder(), u"/a");
    EXPECT_FALSE(controller->openSelectedFolder()) << "no file is selected";

    controller->select(QStringLiteral("/b/file1.txt"), false);
    ASSERT_EQ(controller->selectedFilePath(), u"/b/file1.txt");
    EXPECT_TRUE(controller->openSelectedFolder());
    EXPECT_EQ(controller->folder(), u"/b");
    // The newest comes first inside a folder too: file2 is row 0 and file1 is row 1.
    EXPECT_EQ(controller->folderFiles()->rowOf(QStringLiteral("/b/file1.txt")), 1);

    // The folder is now chosen after the selection, so the choice wins and the selected file stays
    // selected in another folder.
    controller->setFolder(QStringLiteral("/a"));
    EXPECT_FALSE(controller->openSelectedFolder()) << "the folder the user chose changed";
    EXPECT_EQ(controller->folder(), u"/a");
    EXPECT_EQ(controller->selectedFilePath(), u"/b/file1.txt");

    // Another file selected since (in another layout): its folder opens.
    controller->select(QStringLiteral("/b/file2.txt"), false);
    EXPECT_TRUE(controller->openSelectedFolder());
    EXPECT_EQ(controller->folder(), u"/b");
}

// A file shown here from elsewhere (Home's recent files, Quick Search) far down the list, past
// the first page of files and in a folder past the first page of folders: every layout widens its
// pages to it, so that it is a row the keyboard can land on, and a file shown already widens
// nothing.
TEST_F(LibraryControllerTest, AFileShownFromElsewhereIsARowOfEveryLayout) {
    std::vector<LibraryRecord> records = numberedFiles(450, "/a");
    // Older than every file of /a, so that /a's oldest comes 450th of all.
    for (int folder = 0; folder < 205; ++folder) {
        // Starting at 1000 keeps every number at four digits, so the folders sort by text as they
        // do by number. /f1204 comes last, after /a and 204 others, as the 206th folder.
        LibraryRecord one = numberedFiles(1, "/f" + std::to_string(1000 + folder)).front();
        one.modifiedAt = 500;
        records.push_back(one);
    }
    source.filesList = asLibrary(records);
    // Hands the record to the source, as another screen would, and not to the controller's
    // `select`. An unknown path changes nothing, which the assertion on the selected path catches.
    const auto shown = [&](const std::string& path) {
        for (const LibraryRecord& record : *source.filesList)
            if (record.path == path)
                source.setSelectedFile(record);
    };
    const struct {
        const char* path;
        LibraryController::Layout layout;
        std::int64_t fileLimit, folderLimit;
    } cases[] = {
        {"/a/file0.txt", LibraryController::Grid, 600, 200},
        {"/a/file0.txt", LibraryController::List, 600, 200},
        {"/a/file0.txt", LibraryController::Columns, 450, 200},
        {"/f1204/file0.txt", LibraryController::Columns, 200, 206},
        {"/a/file449.txt", LibraryController::Grid, 200, 200},
    };
    open();
    // /a/file0.txt is 450th of all files, so the grid and the list need three pages of 200, a
    // limit of 600. In the columns the limit is 450, both the file's place and the size of its
    // folder. No `settle` comes before the checks, so the pages must widen at once.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " in layout " + std::to_string(c.layout));
        controller->setLayout(c.layout);
        shown(c.path);
        ASSERT_EQ(controller->selectedFilePath().toStdString(), c.path);
        if (c.layout == LibraryController::Columns) {
            controller->openSelectedFolder();
            EXPECT_GE(controller->folderFiles()->rowOf(QString::fromUtf8(c.path)), 0);
        } else {
            EXPECT_GE(controller->files()->rowOf(QString::fromUtf8(c.path)), 0);
        }
        EXPECT_EQ(controller->filePage().limit, c.fileLimit);
        EXPECT_EQ(controller->folderPage().limit, c.folderLimit);
        // Back to where the next case starts: the first pages, nothing shown.
        source.setPreset(QStringLiteral("all"));
        source.setSelectedFile(std::nullopt);
        settle(*executor);
    }
}

TEST_F(LibraryControllerTest, ListModelsStayConsistentWhileGrowingAndReset) {
    source.filesList = asLibrary(numberedFiles(450));
    open();
    // In fatal mode the tester ends the whole run at the first inconsistent signal or index. It is
    // attached after `open()`, so it watches the rows being added and the reset.
    QAbstractItemModelTester filesTester(controller->files(),
                                         QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester foldersTester(controller->folders(),
                                           QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Two steps are needed: 200 rows become 400, then the 450 there are.
    controller->loadMoreFiles();
    controller->loadMoreFiles();
    EXPECT_EQ(controller->files()->rowCount(), 450);
    controller->select(QStringLiteral("/lib/file7.txt"), false);
    // Every record is a document, so the filter hides nothing, and the drop to 200 rows comes from
    // the page starting over.
    source.setLibraryKind(FileKind::document);
    settle(*executor);
    EXPECT_EQ(controller->files()->rowCount(), 200);
    const QModelIndex first = controller->files()->index(0);
    EXPECT_EQ(first.data(LibraryFileListModel::PathRole).toString(), u"/lib/file449.txt");
}

// A Trash confirmed over a search is heard once, by its outcome: the count it leaves the search
// with is not told as the search's answer, nor is the search Quick Search shows its Trash review
// over; a search typed afterwards is heard again.
struct HeardCase {
    const char* name;
    // One step a character: Q the search "file" answered with its 3 files, q the search "file1"
    // answered with 1, R a Trash review opens, T the review's Trash of one file is confirmed (its
    // receipt, the review closes, the search answers without the file), S the search settles.
    const char* steps;
    int searchesHeard;
    bool outcomeShown;
};

// GoogleTest finds this by its argument type and prints the case's name on a failure; otherwise it
// would print the raw bytes of the struct.
void PrintTo(const HeardCase& heard, std::ostream* out) {
    *out << heard.name;
}

// The fixture is already a `testing::Test`, so the parameter comes from `WithParamInterface`.
// `TestWithParam` would bring in a second `Test` base.
class LibrarySearchHeard : public LibraryControllerTest,
                           public ::testing::WithParamInterface<HeardCase> {};

TEST_P(LibrarySearchHeard, ATrashIsHeardOnceByItsOutcome) {
    const HeardCase& c = GetParam();
    const std::vector<LibraryRecord> files = numberedFiles(3);
    source.filesList = asLibrary(files);
    open();
    // Made after `open()`, so that nothing the opening itself announces is counted.
    QSignalSpy heard(controller.get(), &LibraryController::searchSettled);
    std::vector<LibraryRecord> matches = files;
    int receipts = 0;
    for (const char* step = c.steps; *step; ++step) {
        switch (*step) {
        case 'Q':
            source.setQuery(QStringLiteral("file"));
            matches = files;
            source.publishResults(matches, false);
            break;
        case 'q':
            source.setQuery(QStringLiteral("file1"));
            matches = {files[1]};
            source.publishResults(matches, false);
            break;
        case 'R':
            source.setReviewOpen(true);
            break;
        case 'T':
            // Each Trash gets a receipt name of its own, so that a second one in a case is not
            // taken for the first. The receipt comes before the review closes and before the
            // shorter results, the order in which the steps above describe a Trash.
            source.publishReceipt("trash-" + std::to_string(++receipts), 1);
            source.setReviewOpen(false);
            matches.pop_back();
            source.publishResults(matches, false);
            break;
        case 'S':
            clock->advance(0.2); // the typing pause: the search runs
            settle(*executor);
            clock->advance(0.5); // nothing follows: the search settled
            settle(*executor);
            break;
        }
        settle(*executor);
    }
    EXPECT_EQ(heard.size(), c.searchesHeard);
    EXPECT_EQ(controller->actionOutcome(),
              c.outcomeShown ? QStringLiteral("Moved 1 file to the Trash") : QString());
}

// In "QSRTSqS" the first search is heard, the answer after the Trash is not, and the search typed
// last is, which makes 2 and also takes the outcome away. In "RQSTS" the search settles while the
// review is open, so none is heard and only the outcome remains.
INSTANTIATE_TEST_SUITE_P(
    Table, LibrarySearchHeard,
    testing::Values(HeardCase{"ASearch", "QS", 1, false},
                    HeardCase{"ATrashConfirmedUnderASearch", "QSRSTS", 1, true},
                    HeardCase{"ATrashConfirmedAtOnce", "QSRTS", 1, true},
                    HeardCase{"ASearchShownForItsTrashReview", "RQSTS", 0, true},
                    HeardCase{"ASearchTypedAfterTheTrash", "QSRTSqS", 2, false}),
    [](const testing::TestParamInfo<HeardCase>& testCase) {
        // The name becomes part of the test's name, so it must be unique in the table and made of
        // letters and digits.
        return std::string(testCase.param.name);
    });

TEST_F(LibraryControllerTest, SavesTheSearchUnderTheNameAsTyped) {
    source.queryText = QStringLiteral("taxes 2024");
    open();
    controller->beginSaveSearch();
    EXPECT_TRUE(controller->saving());
    EXPECT_EQ(controller->saveName(), u"taxes 2024");
    // A name of nothing but white space is refused twice: `canSave` says no, and `saveSearch`
    // called all the same saves nothing.
    controller->setSaveName(QStringLiteral(" \t"));
    EXPECT_FALSE(controller->canSave());
    controller->saveSearch();
    EXPECT_TRUE(source.saved.empty());
    // White space around a real name is kept as typed, and the successful save ends the saving
    // state.
    controller->setSaveName(QStringLiteral(" taxes "));
    controller->saveSearch();
    EXPECT_EQ(source.saved, std::vector<QString>{QStringLiteral(" taxes ")});
    EXPECT_FALSE(controller->saving());
}

} // namespace
} // namespace tamrel::test
