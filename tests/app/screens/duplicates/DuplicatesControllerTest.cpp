/*
 * Tests the wording and arithmetic of duplicate groups, and how the controller behind the
 * duplicates screen finds, pages, clears and reviews them. The first two tests call plain rule
 * functions; the others drive a controller through a harness that indexes real files. Exact copies
 * come from those files, while photo comparisons are answered by a scripted scanner, so no picture
 * is decoded. A search delivers its result when settle() runs, so a check placed before settle()
 * sees the state while it is still running. The default locale is shared by the whole process, so
 * tests that set it put it back.
 */
#include "screens/duplicates/DuplicatesController.h"

#include "common/Cancelled.h"
#include "kit/DisplayFormat.h"
#include "screens/duplicates/DuplicatesRules.h"
#include "support/DefaultLocale.h"
#include "support/ModelHarness.h"
#include "support/TrashHome.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QLocale>
#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::ModelHarness;

// Builds a record in memory, with no file behind it. The name is what follows the last slash; a
// path without a slash becomes the name whole, because npos + 1 wraps to 0.
LibraryRecord sizedRecord(const std::string& path, std::int64_t size) {
    FileRecord record;
    record.path = path;
    record.name = path.substr(path.rfind('/') + 1);
    record.size = size;
    return LibraryRecord::from(record);
}

TEST(DuplicatesRulesTest, ACountOfOneIsSingularInEveryLocale) {
    struct Case {
        std::size_t files;
        int skipped;
        const char* label;
        const char* note;
    };
    // The same text, commas included, is expected under both defaults, so neither the choice of
    // plural nor the digit grouping may follow the default locale.
    for (const QLocale& locale : {test::americanEnglish(), test::cUtf8()}) {
        test::DefaultLocale chosen(locale);
        // The label takes the number of files and names one fewer, since one file stays: 2 files
        // give 1 copy. 1,001 ends in 1 but is plural, so a rule that looked at the last digit
        // alone would fail here.
        for (const Case& c :
             {Case{2, 1, "Review 1 copy…", "1 photo couldn't be checked here."},
              Case{3, 2, "Review 2 copies…", "2 photos couldn't be checked here."},
              Case{1002, 1001, "Review 1,001 copies…", "1,001 photos couldn't be checked here."}}) {
            EXPECT_EQ(reviewCopiesLabel(c.files).toStdString(), c.label)
                << locale.name().toStdString();
            // Compares just the opening words, so the rest of the note may change without breaking
            // this test.
            EXPECT_TRUE(skippedPhotosNote(c.skipped).startsWith(QString::fromUtf8(c.note)))
                << locale.name().toStdString() << ": "
                << skippedPhotosNote(c.skipped).toStdString();
        }
    }
}

TEST(DuplicatesRulesTest, SizesLabelsAndFootersOfAGroup) {
    // The expected labels group digits with commas, as in "1,200", so the default is pinned here.
    // The checks below are all EXPECT, which carry on after a failure, so the reset at the end is
    // still reached.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        std::size_t files;
        std::int64_t size;
        std::int64_t reclaimable;
        const char* label;
    };
    // One file of a group is kept, so the space to win back is (files - 1) * size: 3 files of 4096
    // bytes give 8192. An empty group must give 0 copies and 0 bytes; a plain size() - 1 on an
    // unsigned zero would wrap to a huge number.
    for (const Case& c :
         {Case{0, 10, 0, "Review 0 copies…"}, Case{2, 10, 10, "Review 1 copy…"},
          Case{3, 4096, 8192, "Review 2 copies…"}, Case{1201, 1, 1200, "Review 1,200 copies…"}}) {
        std::vector<LibraryRecord> group;
        for (std::size_t index = 0; index < c.files; ++index)
            group.push_back(sizedRecord("/d/" + std::to_string(index), c.size));
        EXPECT_EQ(reclaimableBytes(group), c.reclaimable) << c.files;
        EXPECT_EQ(reviewCopiesLabel(c.files), QString::fromUtf8(c.label));
    }
    // The limit itself does not count as larger: 100 files fit a page of 100, and the 101st brings
    // the footer.
    EXPECT_FALSE(showsGroupFooter(100, 100));
    EXPECT_TRUE(showsGroupFooter(101, 100));

    // Choices are keyed by group id, and the id is the path of the group's first file. A group
    // without an entry therefore keeps the file its id names, as "/d/x" does here.
    const std::map<std::string, std::string> keep{{"/d/a", "/d/b"}};
    EXPECT_EQ(duplicateKeeper(keep, "/d/a"), "/d/b");
    EXPECT_EQ(duplicateKeeper(keep, "/d/x"), "/d/x");

    const std::vector<std::string> authorized{"/home/u/Pictures", "/home/u/Work"};
    // An empty choice means every authorized folder. A chosen folder that is no longer authorized
    // gives an empty list; it must not widen the comparison back to all folders.
    EXPECT_EQ(photoComparisonRoots(authorized, ""), authorized);
    EXPECT_EQ(photoComparisonRoots(authorized, "/home/u/Work"),
              std::vector<std::string>{"/home/u/Work"});
    EXPECT_TRUE(photoComparisonRoots(authorized, "/home/u/Gone").empty());

    EXPECT_TRUE(skippedPhotosNote(0).isEmpty());
    EXPECT_TRUE(skippedPhotosNote(1200).startsWith(QStringLiteral("1,200 photos couldn't")));
    EXPECT_EQ(selectedPhotosText(0, 0),
              QStringLiteral("Select photos to review. Keep at least one in this group."));
    QLocale::setDefault(QLocale::system());
}

// A scanner the test answers: each comparison returns the report the test set, or stops.
struct AnsweringScanner {
    // The token and the folders of each scanner call are stored in call order, so back() belongs
    // to the latest call.
    std::vector<std::stop_token> stops;
    std::vector<std::vector<std::string>> roots;
    SimilarPhotoReport answer;

    SimilarPhotosModel::Scanner scanner() {
        // The callable holds a pointer to this object, so the object must stay in place and
        // outlive whatever keeps the callable. The answer is read when the scan runs, not when the
        // callable is made.
        return [this](const std::vector<FileRecord>&, const std::vector<std::string>& given,
                      const SimilarPhotoProgressHandler&, std::stop_token stop) {
            // Recorded before the stop check, so a scan that begins already cancelled still leaves
            // its token for a test to inspect.
            stops.push_back(stop);
            roots.push_back(given);
            if (stop.stop_requested())
                throw Cancelled();
            return answer;
        };
    }
};

// Two connected folders with real files: three identical ones in "Docs", a photo in "Pictures".
struct DuplicatesHarness : ModelHarness {
    test::TrashHome trashHome{home / "xdg"};
    std::vector<std::string> folders;
    AnsweringScanner scanning;
    // Member order matters: the controller is declared after the scanner it calls, so it is
    // destroyed first, and before the tester below, which needs its groups model at construction.
    std::unique_ptr<DuplicatesController> controller = std::make_unique<DuplicatesController>();
    QAbstractItemModelTester groupsTester{controller->groups(),
                                          QAbstractItemModelTester::FailureReportingMode::Fatal};

    // Files are written before the rescan so that the first published library already holds them.
    // Extra copies form a second group of identical files; numbering them from 1000 keeps their
    // names equally long, so they sort as text in numeric order.
    explicit DuplicatesHarness(int extraCopies = 0) {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        home.createFolder("xdg");
        folders = connect({"Docs", "Pictures"});
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            home.createFile(std::string("Docs/") + name, "the same words");
        for (int index = 0; index < extraCopies; ++index)
            home.createFile("Docs/many/" + std::to_string(1000 + index) + ".dat", "many");
        home.createFile("Pictures/p.jpg", "not really a picture");
        open();
        model->folders()->rescan();
        settle();
        controller->useScanning({clock, executor}, scanning.scanner());
        controller->setModel(model.get());
    }
    ~DuplicatesHarness() { QLocale::setDefault(QLocale::system()); }

    const DuplicateGroupRow& group(std::size_t index) {
        return controller->groups()->groups().at(index);
    }
    // A new file indexed: the published library is replaced.
    void changeLibrary() {
        // Shared by all harnesses in the process and never reset, so each call writes a file name
        // not used before and the rescan finds something new.
        static int added = 0;
        home.createFile("Docs/new-" + std::to_string(++added) + ".txt", "new");
        // Guards the tests that rely on this helper: if the rescan published nothing new, their
        // checks on clearing would prove nothing.
        const quint64 before = model->filesRevision();
        model->folders()->rescan();
        settle();
        EXPECT_NE(model->filesRevision(), before);
    }
    // Answers with one pair made of the library's first two files, whatever their type, and runs
    // the comparison to its end. The library must hold at least two files.
    void compare() {
        SimilarPhotoGroup pair;
        pair.files = {model->files()->begin()->toFileRecord(),
                      std::next(model->files()->begin())->toFileRecord()};
        scanning.answer.groups = {pair};
        scanning.answer.analyzed = 2;
        controller->findSimilarPhotos();
        settle();
    }
};

TEST(DuplicatesControllerTest, AGroupKeepsItsFirstFileUntilTheUserChoosesAnother) {
    DuplicatesHarness h;
    EXPECT_TRUE(h.controller->hasFiles());
    h.controller->findCopies();
    EXPECT_TRUE(h.controller->isFinding());
    h.settle();
    ASSERT_EQ(h.controller->groups()->count(), 1);
    const DuplicateGroupRow& group = h.group(0);
    EXPECT_EQ(group.id, QString::fromStdString(h.folders[0] + "/a.txt"));
    EXPECT_EQ(group.title, QStringLiteral("3 identical files"));
    EXPECT_EQ(group.action, QStringLiteral("Review 2 copies…"));
    // "the same words" is 14 bytes long, and two of the three files are extra: 2 * 14 = 28.
    EXPECT_EQ(group.summary, QStringLiteral("Extra copies: ") + DisplayFormat::byteCount(28));
    EXPECT_FALSE(group.hasFooter);
    // Looks the group up again on each call, so the marks are the current ones and not those from
    // before a change.
    const auto keepers = [&] {
        std::vector<bool> marks;
        for (const DuplicateFileRow& file : h.controller->copiesOf(h.group(0).id)->files())
            marks.push_back(file.isKeeper);
        return marks;
    };
    EXPECT_EQ(keepers(), (std::vector<bool>{true, false, false}));

    const QString c = QString::fromStdString(h.folders[0] + "/c.txt");
    h.controller->chooseKeeper(group.id, c);
    EXPECT_EQ(keepers(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(h.group(0).action, QStringLiteral("Review 2 copies…"));

    // The plan must list the two files that are not the keeper, and name the keeper as retained.
    // Choosing c.txt therefore puts a.txt, the default keeper, among the items.
    h.controller->reviewCopies(h.group(0).id);
    h.settle();
    const auto& plan = h.model->plans()->proposedPlan();
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->items.size(), 2u);
    EXPECT_EQ(plan->items[0].sourcePath, h.folders[0] + "/a.txt");
    EXPECT_EQ(plan->items[1].sourcePath, h.folders[0] + "/b.txt");
    ASSERT_EQ(plan->retainedFiles.size(), 1u);
    EXPECT_EQ(plan->retainedFiles[0].path, c.toStdString());

    // A new search forgets every keeper and lists from the first page again.
    h.controller->exactPage()->setTotal(500);
    // The real list has one group; the total of 500 set above gives the page room to grow past its
    // first 100. The limit and the keeper are checked before settle(), so findCopies() must reset
    // both at once, not when results arrive.
    h.controller->exactPage()->loadMore();
    h.controller->findCopies();
    EXPECT_EQ(h.controller->exactPage()->limit(), 100);
    EXPECT_EQ(h.controller->keeper(group.id), group.id);
    h.settle();
    EXPECT_EQ(keepers(), (std::vector<bool>{true, false, false}));
}

// A session finds copies again and again: the rows and pages of groups no longer listed go, so
// the screen holds what it shows and no more.
TEST(DuplicatesControllerTest, RowsAndPagesOfGroupsNoLongerListedAreFreed) {
    DuplicatesHarness h;
    // Objects released with deleteLater() live on until their deferred delete event is delivered,
    // and no event loop is sure to do that here. Sending those events first keeps released objects
    // out of the count.
    const auto alive = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return std::pair(h.controller->findChildren<DuplicateFileRows*>().size(),
                         h.controller->findChildren<PageWindow*>().size());
    };
    // The rounds add 09.txt, 08.txt, 07.txt and 06.txt, each sorting before the files already
    // there, so the group id changes every time. If nothing were freed, the last round would count
    // 4 row models and 6 pages.
    for (int round = 0; round < 4; ++round) {
        // A copy whose name sorts first gives the group a new name in each round.
        h.home.createFile("Docs/0" + std::to_string(9 - round) + ".txt", "the same words");
        h.model->folders()->rescan();
        h.settle();
        h.controller->findCopies();
        h.settle();
        ASSERT_EQ(h.controller->groups()->count(), 1) << round;
        // What the page asks of a shown group.
        h.controller->copiesOf(h.group(0).id);
        h.controller->filesPage(h.group(0).id);
        // One group's rows; its page beside the two lists' own pages.
        EXPECT_EQ(alive(), std::pair(qsizetype(1), qsizetype(3))) << "round " << round;
    }
}

// 101 copies are one more than a page, so a single loadMore() shows the rest. The footer stays
// after that, because it depends on the size of the group and not on what is left to load.
TEST(DuplicatesControllerTest, OnlyAGroupLargerThanAPageHasItsOwnFooter) {
    DuplicatesHarness h(101);
    h.controller->findCopies();
    h.settle();
    ASSERT_EQ(h.controller->groups()->count(), 2);
    const DuplicateGroupRow& many = h.group(1);
    EXPECT_EQ(many.title, QStringLiteral("101 identical files"));
    EXPECT_TRUE(many.hasFooter);
    EXPECT_EQ(h.controller->copiesOf(many.id)->count(), 100);
    EXPECT_FALSE(h.group(0).hasFooter);
    PageWindow* page = h.controller->filesPage(many.id);
    EXPECT_TRUE(page->hasMore());
    page->loadMore();
    EXPECT_EQ(h.controller->copiesOf(many.id)->count(), 101);
    EXPECT_TRUE(h.group(1).hasFooter);
    EXPECT_FALSE(page->hasMore());
}

TEST(DuplicatesControllerTest, LibraryAndFolderChangesClearAPhotoComparison) {
    DuplicatesHarness h;
    const QString changed =
        QStringLiteral("Your library changed. Compare again for an up-to-date view.");

    // With nothing compared, a library change leaves the status alone.
    h.controller->similar().setStatus(
        QStringLiteral("Comparison stopped. Your files are unchanged."));
    h.changeLibrary();
    EXPECT_EQ(h.controller->status(),
              QStringLiteral("Comparison stopped. Your files are unchanged."));

    // After a comparison: its results and ticks go and the notice shows.
    h.compare();
    ASSERT_TRUE(h.controller->hasReport());
    // compare() puts the library's first file in the pair, so this path is a photo of the group
    // and its tick is accepted.
    h.controller->togglePhoto(h.controller->similarGroups()->groups().at(0).id,
                              QString::fromStdString(h.model->files()->begin()->path));
    EXPECT_EQ(h.controller->similar().selectedIDs().size(), 1u);
    h.changeLibrary();
    EXPECT_FALSE(h.controller->hasReport());
    EXPECT_TRUE(h.controller->similar().selectedIDs().empty());
    EXPECT_EQ(h.controller->status(), changed);

    // During a comparison: it stops, and its answer never lands.
    h.controller->findSimilarPhotos();
    // The scanner still holds the pair from the earlier comparison, so a late answer would show up
    // as a report.
    EXPECT_TRUE(h.controller->isScanning());
    h.changeLibrary();
    EXPECT_FALSE(h.controller->isScanning());
    EXPECT_FALSE(h.controller->hasReport());
    EXPECT_EQ(h.controller->status(), changed);

    // Choosing a folder clears the comparison without a notice, and compares only that folder.
    h.compare();
    h.controller->setPhotoFolder(QString::fromStdString(h.folders[1]));
    EXPECT_FALSE(h.controller->hasReport());
    EXPECT_EQ(h.controller->status(), QString());
    h.compare();
    EXPECT_EQ(h.scanning.roots.back(), std::vector<std::string>{h.folders[1]});

    // A folder going away resets the choice to all folders.
    EXPECT_EQ(h.controller->folderLabels(),
              (QStringList{QStringLiteral("All connected folders"), QStringLiteral("Docs"),
                           QStringLiteral("Pictures")}));
    // Removes "Pictures", the folder chosen above. The choice falls back to the empty path, which
    // stands for all folders, and the labels shrink to that entry and "Docs".
    h.model->folders()->removeRoot(h.model->folders()->roots()[1]);
    h.settle();
    EXPECT_EQ(h.controller->photoFolder(), QString());
    EXPECT_FALSE(h.controller->hasReport());
    EXPECT_EQ(h.controller->status(), QString());
    EXPECT_EQ(h.controller->folderLabels().size(), 2);
}

TEST(DuplicatesControllerTest, ANewComparisonListsGroupsFromTheFirstPageAndTheScreenStopsIt) {
    DuplicatesHarness h;
    h.compare();
    h.controller->similarPage()->setTotal(300);
    h.controller->similarPage()->loadMore();
    h.controller->findSimilarPhotos();
    EXPECT_EQ(h.controller->similarPage()->limit(), 100);
    // Shows that the comparison is still queued when the controller goes. Settling afterwards runs
    // what is left, which may still call the scanner, as the harness keeps it alive.
    const std::size_t started = h.executor->pending();
    ASSERT_GE(started, 1u);
    h.controller.reset();
    h.settle();
    ASSERT_FALSE(h.scanning.stops.empty());
    EXPECT_TRUE(h.scanning.stops.back().stop_requested());
}

TEST(DuplicatesControllerTest, ReviewingPhotosSendsOnlyTheTickedOnesOfThatGroup) {
    DuplicatesHarness h;
    h.compare();
    // Copied by value, so it keeps the state before any tick; the row is fetched again after the
    // toggle to see the new one.
    const DuplicateGroupRow row = h.controller->similarGroups()->groups().at(0);
    EXPECT_FALSE(row.canReview);
    EXPECT_EQ(row.title, QStringLiteral("2 photos to compare"));
    DuplicateFileRows* photos = h.controller->photosOf(row.id);
    ASSERT_EQ(photos->count(), 2);
    const QString first = photos->files()[0].path;
    const QString second = photos->files()[1].path;
    h.controller->togglePhoto(row.id, first);
    const DuplicateGroupRow ticked = h.controller->similarGroups()->groups().at(0);
    EXPECT_TRUE(ticked.canReview);
    EXPECT_TRUE(ticked.summary.startsWith(QStringLiteral("Selected: ")));
    // The last unticked photo of a pair cannot be ticked.
    EXPECT_FALSE(photos->files()[1].canTick);
    EXPECT_TRUE(photos->files()[0].ticked);
    // Ticking the second photo would leave none to keep, so the call is refused and the selection
    // stays at one.
    h.controller->togglePhoto(row.id, second);
    EXPECT_EQ(h.controller->similar().selectedIDs().size(), 1u);

    h.controller->reviewPhotos(row.id);
    h.settle();
    ASSERT_TRUE(h.model->plans()->proposedPlan());
    ASSERT_EQ(h.model->plans()->proposedPlan()->items.size(), 1u);
    EXPECT_EQ(h.model->plans()->proposedPlan()->items[0].sourcePath, first.toStdString());
}

} // namespace
} // namespace tamrel
