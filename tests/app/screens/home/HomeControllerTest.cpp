/*
 * Runs HomeController against a model from ModelHarness and checks both directions: what the
 * controller's calls do to the model, and what its lists and texts show once the model has
 * changed. Each test builds its own HomeHarness; records go in through index(), and list cells are
 * read back by role name through cell(). Cleanup figures come from a fake workspace instead of a
 * scan. Its fields announce nothing by themselves, so a test changes them first, then emits
 * overviewChanged, and only then reads the cards.
 */
#include "screens/home/HomeController.h"

#include "index/IndexStore.h"
#include "index/IntelligenceError.h"
#include "model/CleanupOverview.h"
#include "model/ModelTexts.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::ModelHarness;

// A cleanup workspace whose figures the test sets.
class FakeCleanupOverview final : public CleanupOverview {
public:
    // A category with no entry here makes summary() return nullopt, which differs from an entry
    // whose count is zero.
    std::map<CleanupCategory, CleanupCategorySummary> summaries;
    bool report = false;
    bool scanning = false;
    // Holds each selectCategory() argument in call order, repeats and nullopt included, so a test
    // can tell two calls for one category from a single one.
    std::vector<std::optional<CleanupCategory>> selections;

    std::optional<CleanupCategorySummary> summary(CleanupCategory category) const override {
        const auto found = summaries.find(category);
        return found == summaries.end() ? std::nullopt : std::optional(found->second);
    }
    bool hasReport() const override { return report; }
    bool isScanning() const override { return scanning; }
    void selectCategory(std::optional<CleanupCategory> category) override {
        selections.push_back(category);
    }
};

// test::record() makes the base record, and the fields that decide the card, the size shown, the
// recent order and the source group are then overwritten.
FileRecord file(const std::string& root, const std::string& name, FileKind kind, std::int64_t size,
                Date indexedAt, std::optional<std::string> sourceURL = std::nullopt) {
    FileRecord record = test::record(root, name, indexedAt);
    record.kind = kind;
    record.size = size;
    record.indexedAt = indexedAt;
    record.sourceURL = std::move(sourceURL);
    return record;
}

// Member order matters. The testers take their lists from home while they are initialised, so home
// has to be declared before them; being declared later, they are also destroyed first. All members
// go before the ModelHarness base, so home is gone before the model it was given.
struct HomeHarness : ModelHarness {
    std::string docs;
    HomeController home;
    FakeCleanupOverview cleanup;
    // In Fatal mode a broken model contract, such as a row change announced with wrong bounds,
    // ends the test program. Every test here therefore also checks the four lists' signals and
    // indexes, without asserting on them.
    QAbstractItemModelTester categoriesTester{
        home.categories(), QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester cleanupTester{home.cleanupCards(),
                                           QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester recentTester{home.recentFiles(),
                                          QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester sourcesTester{home.sources(),
                                           QAbstractItemModelTester::FailureReportingMode::Fatal};

    // The default locale is pinned because the expected texts depend on it: "1,204 files" needs
    // the English grouping comma and "1.2 GB" the decimal point.
    explicit HomeHarness(bool connected = true) {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The folder is connected before open(), so the library starts with it. Without a
        // connection docs stays empty, and helpers that build paths from it, such as dirty(), are
        // not meant for that case.
        if (connected)
            docs = connect({"Docs"}).front();
        open();
        settle();
        home.setModel(model.get());
    }
    // Resets to the system locale, not to whichever default was set before the constructor ran.
    ~HomeHarness() { QLocale::setDefault(QLocale::system()); }

    // upsert() writes straight to the store, behind the model's back. The refresh() and settle()
    // after the loop let the model take the records in before the test reads a list.
    void index(const std::vector<FileRecord>& records) {
        for (const auto& record : records)
            store().upsert(record);
        model->refresh();
        settle();
    }

    // The library as the links leave it, before the link: a search, a filter and a selection.
    void dirty() {
        // One file has to exist, because the selection below takes files()->front(). That file
        // matches neither the query "invoice" nor the image filter set next, so the state left
        // here is one that a link has to clear completely.
        index({file(docs, "a.txt", FileKind::document, 10, 100)});
        model->setQuery("invoice");
        model->setLibraryKind(FileKind::image);
        model->setLibraryPreset("large");
        model->setSelectedFile(model->files()->front());
        model->setSelectedIDs({model->files()->front().path});
        // Starts on the overview, so that a later section of files can only come from the link
        // under test.
        model->setSection(AppSection::overview);
    }

    // Looks the role number up by its name. QHash::key() gives 0 for a name the list does not
    // have, and 0 is Qt::DisplayRole, so a misspelt role reads that role's data and does not fail
    // at the lookup.
    QVariant cell(QAbstractItemModel* list, int row, const char* role) const {
        return list->data(list->index(row, 0), list->roleNames().key(role));
    }
};

// Runs every link from the same dirty state, in which the query, kind, preset and selection are
// all set. A link that forgets to reset one of them fails on that line, with the case's name in
// the message.
TEST(HomeController, LibraryLinksResetTheSearchAndSetTheirFilter) {
    struct Case {
        const char* name;
        std::function<void(HomeController&)> act;
        std::optional<FileKind> kind;
        QString preset;
    };
    // The numbers given to openCategory() are rows of the category list: 0 is Images, 3 Documents
    // and 5 Apps. Only the "See all" link ends on a preset other than "all".
    const std::vector<Case> cases{
        {"All files", [](HomeController& h) { h.showAllFiles(); }, std::nullopt, "all"},
        {"See all", [](HomeController& h) { h.showRecentFiles(); }, std::nullopt, "recent"},
        {"Images", [](HomeController& h) { h.openCategory(0); }, FileKind::image, "all"},
        {"Documents", [](HomeController& h) { h.openCategory(3); }, FileKind::document, "all"},
        {"Apps", [](HomeController& h) { h.openCategory(5); }, FileKind::application, "all"},
    };
    for (const auto& c : cases) {
        // A new harness for each case keeps the reset done by one link from passing for the work
        // of the next.
        HomeHarness h;
        h.dirty();
        c.act(h.home);
        EXPECT_EQ(h.model->section(), AppSection::files) << c.name;
        EXPECT_EQ(h.model->selectedFile(), std::nullopt) << c.name;
        EXPECT_TRUE(h.model->selectedIDs().empty()) << c.name;
        EXPECT_EQ(h.model->query(), "") << c.name;
        EXPECT_EQ(h.model->libraryKind(), c.kind) << c.name;
        EXPECT_EQ(h.model->libraryPreset(), c.preset) << c.name;
    }
}

TEST(HomeController, ARecentFileRowSelectsExactlyThatFile) {
    HomeHarness h;
    h.index({file(h.docs, "old.txt", FileKind::document, 10, 100),
             file(h.docs, "new.png", FileKind::image, 20, 200)});
    // Stops here if the rows are missing, since row 0 is read next. The newer indexedAt comes
    // first: new.png at 200 stands above old.txt at 100.
    ASSERT_EQ(h.home.recentFiles()->count(), 2);
    EXPECT_EQ(h.cell(h.home.recentFiles(), 0, "name"), "new.png");
    // None of these three settings fits new.png, a 20-byte image. Opening the row must clear them
    // all, or the selected file would be filtered out of the list it is shown in.
    h.model->setQuery("invoice");
    h.model->setLibraryKind(FileKind::audio);
    h.model->setLibraryPreset("large");

    h.home.openRecentFile(0);
    const std::string path = h.docs + "/new.png";
    EXPECT_EQ(h.model->section(), AppSection::files);
    ASSERT_TRUE(h.model->selectedFile());
    EXPECT_EQ(h.model->selectedFile()->path, path);
    EXPECT_EQ(h.model->selectedIDs(), std::set<std::string>{path});
    EXPECT_EQ(h.model->query(), "");
    EXPECT_EQ(h.model->libraryKind(), std::nullopt);
    EXPECT_EQ(h.model->libraryPreset(), "all");
}

// Six files from six different hosts give both lists more than they may show. Each stops at four,
// while the item count still reports all six.
TEST(HomeController, ListsAtMostFourRecentFilesAndSources) {
    HomeHarness h;
    std::vector<FileRecord> records;
    for (int i = 0; i < 6; ++i)
        records.push_back(file(h.docs, "f" + std::to_string(i) + ".bin", FileKind::other, 1,
                               100 + i, "https://site" + std::to_string(i) + ".example/x"));
    h.index(records);
    EXPECT_EQ(h.home.recentFiles()->count(), 4);
    EXPECT_EQ(h.home.sources()->count(), 4);
    EXPECT_EQ(h.home.itemCountText(), "6");
}

// The figure reads "files, all together": the folders the library also holds are not files.
TEST(HomeController, TheFileCountLeavesFoldersOut) {
    // The mixed case is the telling one: four files and two folders must read "4", not "6". With
    // folders alone the text is "0", not an empty string.
    const struct {
        const char* name;
        int files;
        int folders;
        const char* shown;
    } cases[] = {
        {"files only", 3, 0, "3"}, {"files and folders", 4, 2, "4"}, {"folders only", 0, 3, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HomeHarness h;
        std::vector<FileRecord> records;
        for (int i = 0; i < c.files; ++i)
            records.push_back(
                file(h.docs, "f" + std::to_string(i) + ".txt", FileKind::document, 1, 100 + i));
        for (int i = 0; i < c.folders; ++i)
            records.push_back(
                file(h.docs, "Folder " + std::to_string(i), FileKind::folder, 0, 200 + i));
        h.index(records);
        EXPECT_EQ(h.home.itemCountText(), c.shown);
    }
}

// Two of the three files share a host, so they make one row; the ftp address falls into the "Other
// metadata" row, whose selection key is "unknown". For the other row the text shown and the key
// are the same.
TEST(HomeController, ASourceRowSelectsItsDownloadGroup) {
    HomeHarness h;
    h.index({file(h.docs, "a.zip", FileKind::archive, 10, 100, "https://github.com/x"),
             file(h.docs, "b.zip", FileKind::archive, 10, 101, "https://github.com/y"),
             file(h.docs, "c.zip", FileKind::archive, 10, 102, "ftp://mirror.example/c")});
    ASSERT_EQ(h.home.sources()->count(), 2);
    // The host is read from the row before it is opened, so the check does not depend on which
    // source is listed first.
    for (int row = 0; row < 2; ++row) {
        h.model->setSection(AppSection::overview);
        const QString host = h.cell(h.home.sources(), row, "host").toString();
        h.home.openSource(row);
        EXPECT_EQ(h.model->section(), AppSection::downloads);
        EXPECT_EQ(h.model->downloadSourceSelection(),
                  host == "Other metadata" ? QStringLiteral("unknown") : host);
    }
    h.model->setDownloadSourceSelection("github");
    h.model->setSection(AppSection::overview);
    h.home.showAllSources();
    EXPECT_EQ(h.model->section(), AppSection::downloads);
    EXPECT_EQ(h.model->downloadSourceSelection(), "github"); // "All" keeps the chosen source
}

// Links are told apart by what reaches selectCategory(): reviewCleanup() sends nullopt, meaning no
// category, while card 0 sends oldDownloads and card 3 unusedApps.
TEST(HomeController, CleanupLinksSelectTheirCategoryAndOpenStorage) {
    HomeHarness h;
    h.home.setCleanup(&h.cleanup);
    h.home.reviewCleanup();
    EXPECT_EQ(h.model->section(), AppSection::storage);
    h.model->setSection(AppSection::overview);
    h.home.openCleanupCard(0);
    h.home.openCleanupCard(0); // selecting the same category again still refilters
    h.home.openCleanupCard(3);
    EXPECT_EQ(h.model->section(), AppSection::storage);
    EXPECT_EQ(h.cleanup.selections,
              (std::vector<std::optional<CleanupCategory>>{
                  std::nullopt, CleanupCategory::oldDownloads, CleanupCategory::oldDownloads,
                  CleanupCategory::unusedApps}));
}

TEST(HomeController, CleanupCardsFollowTheWorkspace) {
    HomeHarness h;
    auto value = [&](int row) { return h.cell(h.home.cleanupCards(), row, "value").toString(); };
    // The harness connects a reachable folder: before a scan, a scan is what is missing.
    EXPECT_EQ(value(0), "Not scanned yet"); // no workspace yet
    h.home.setCleanup(&h.cleanup);
    EXPECT_EQ(value(1), "Not scanned yet");

    // The spy starts after setCleanup(), so a redraw caused by attaching the workspace is not
    // counted.
    QSignalSpy changed(h.home.cleanupCards(), &QAbstractItemModel::dataChanged);
    h.cleanup.scanning = true;
    emit h.cleanup.overviewChanged();
    EXPECT_EQ(value(1), "Scanning…");
    h.cleanup.scanning = false;
    h.cleanup.report = true;
    // Only large files get an entry. With a report present, a card without one reads "All clear",
    // as row 0 shows below; 3,000,000,000 bytes read as "3 GB" because the units are decimal.
    h.cleanup.summaries[CleanupCategory::largeFiles] = {2, 3'000'000'000};
    emit h.cleanup.overviewChanged();
    EXPECT_EQ(value(1), "3 GB"); // the second card is Large files
    EXPECT_EQ(h.cell(h.home.cleanupCards(), 1, "detail"), "2 items to review");
    EXPECT_EQ(value(0), "All clear");
    // One signal for the scan starting and one for the report arriving: a change is announced once
    // for the list, not once per card.
    EXPECT_EQ(changed.count(), 2);
    emit h.cleanup.overviewChanged(); // nothing new: no redraw
    EXPECT_EQ(changed.count(), 2);
}

// The only connected folder going away turns "Not scanned yet" into "Unavailable", and its return
// turns it back.
TEST(HomeController, CleanupCardsSayTheOnlyFolderIsUnavailable) {
    HomeHarness h;
    h.home.setCleanup(&h.cleanup);
    auto card = [&](int row) {
        return std::pair(h.cell(h.home.cleanupCards(), row, "value").toString(),
                         h.cell(h.home.cleanupCards(), row, "detail").toString());
    };
    ASSERT_EQ(card(0).first, "Not scanned yet");

    // Works on a copy of the roots: the flag is flipped there, and the model sees it only when
    // setRoots() hands the copy back.
    std::vector<FolderGrant> roots = h.model->folders()->roots();
    ASSERT_EQ(roots.size(), 1u);
    roots.front().available = false;
    AppModelTestAccess::setRoots(*h.model, roots);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(card(row), std::pair(QStringLiteral("Unavailable"),
                                       QStringLiteral("Your connected folder is unavailable")))
            << row;

    roots.front().available = true;
    AppModelTestAccess::setRoots(*h.model, roots);
    EXPECT_EQ(card(0).first, "Not scanned yet");
}

// Behind the damaged-index alert the cleanup cards say the library is unavailable, never "All
// clear" from a scan that found nothing; a rebuild brings the figures back.
TEST(HomeController, CleanupCardsSayADamagedLibraryIsUnavailable) {
    HomeHarness h;
    h.home.setCleanup(&h.cleanup);
    // A report without any summaries is the state that reads "All clear", so the damage shown next
    // has a good result to override.
    h.cleanup.report = true;
    emit h.cleanup.overviewChanged();
    auto card = [&](int row) {
        return std::pair(h.cell(h.home.cleanupCards(), row, "value").toString(),
                         h.cell(h.home.cleanupCards(), row, "detail").toString());
    };
    ASSERT_EQ(card(0).first, "All clear");

    AppModelTestAccess::showIndexError(
        *h.model, IntelligenceError::damaged("database disk image is malformed"));
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(card(row), std::pair(QStringLiteral("Unavailable"),
                                       QStringLiteral("Your library is unavailable")))
            << row;

    // The fake still has its report, so once the rebuild has cleared the error the cards return to
    // "All clear" without a new scan.
    h.model->folders()->rebuildIndex();
    h.settle();
    EXPECT_EQ(card(0).first, "All clear");
}

TEST(HomeController, FolderCardsShowEachCategorysFigures) {
    HomeHarness h;
    std::vector<FileRecord> records;
    // 1,204 images of 1,000,000 bytes make 1,204,000,000 bytes, shown as "1.2 GB". The count is
    // large enough to need a grouping comma in the detail, while the accessible label keeps the
    // plain "1204".
    for (int i = 0; i < 1204; ++i)
        records.push_back(
            file(h.docs, "p" + std::to_string(i) + ".jpg", FileKind::image, 1'000'000, 100));
    records.push_back(file(h.docs, "r.pdf", FileKind::pdf, 2'000'000, 100));
    h.index(records);
    auto cell = [&](int row, const char* role) {
        return h.cell(h.home.categories(), row, role).toString();
    };
    EXPECT_EQ(cell(0, "detail"), "1,204 files");
    EXPECT_EQ(cell(0, "value"), "1.2 GB");
    EXPECT_EQ(cell(0, "accessibleLabel"), "Images, 1204 files, 1.2 GB");
    EXPECT_EQ(cell(3, "detail"), "1 file"); // the PDF counts as a document
    // An empty category shows a dash to the eye, but its accessible label spells the size out as
    // "Zero KB".
    EXPECT_EQ(cell(1, "value"), "—");
    EXPECT_EQ(cell(1, "detail"), "0 files");
    EXPECT_EQ(cell(1, "accessibleLabel"), "Videos, 0 files, Zero KB");
}

TEST(HomeController, FollowsTheConnectedFoldersAndTheWidth) {
    HomeHarness h(false);
    EXPECT_FALSE(h.home.hasRoots());
    // 971 is the first whole width with six library columns. At 800 there are three, the cleanup
    // cards drop to two columns and the sources go below the recent files.
    h.home.setPageWidth(971);
    EXPECT_EQ(h.home.libraryColumns(), 6);
    h.home.setPageWidth(800);
    EXPECT_EQ(h.home.libraryColumns(), 3);
    EXPECT_EQ(h.home.cleanupColumns(), 2);
    EXPECT_FALSE(h.home.sourcesBesideRecent());
}

TEST(HomeController, ButtonsReachTheModel) {
    HomeHarness h;
    h.home.chooseFolder();
    ASSERT_EQ(h.picker->requests.size(), 1u);
    EXPECT_EQ(h.picker->requests[0].title, texts::kPickerTitle); // not the home folder's offer
    EXPECT_EQ(h.picker->requests[0].initialPath, std::nullopt);
    // The harness had already connected a folder, so this holds whatever the picker answers.
    EXPECT_TRUE(h.home.hasRoots());

    h.home.pauseIndexing();
    EXPECT_TRUE(h.model->folders()->isPaused());
}

} // namespace
} // namespace tamrel
