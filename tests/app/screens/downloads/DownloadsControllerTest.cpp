/*
 * Drives the Downloads screen over a real index store, with background work held in an executor
 * that the tests run by hand. Records go into the store, the model refreshes, the downloads are
 * grouped by source, and the screen then filters them into the rows it lists. Because grouping and
 * filtering are separate queued steps, a test can stop between them and check what the screen
 * shows meanwhile. Most cases use one harness that joins model and screen on a single executor;
 * the last two build their own, for real files on disk and for a screen whose work is held back
 * separately.
 */
#include "screens/downloads/DownloadsController.h"

#include "index/IndexStore.h"
#include "kit/Symbols.h"
#include "platform/ExtendedAttributes.h"
#include "support/ModelHarness.h"
#include "support/TrashableDocs.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <algorithm>
#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::ModelHarness;

// Tests tell files apart by the date given here, as the screen lists the newest first. Without a
// url the file falls into the "unknown" group.
FileRecord downloadFile(const std::string& root, const std::string& name, Date created,
                        std::optional<std::string> url = std::nullopt,
                        FileKind kind = FileKind::document) {
    FileRecord record = test::record(root, name, created);
    record.createdAt = created;
    record.kind = kind;
    record.sourceURL = std::move(url);
    return record;
}

// The screen with its filter open to tests.
struct TestDownloadsController : DownloadsController {
    using DownloadsController::filtering_;
};

// The member order matters: the testers take their lists from the screen, so it must be built
// before them and destroyed after them. The model sits in the base and outlives both. A tester set
// to Fatal aborts the run as soon as a list breaks the item model contract, even in a test that is
// about something else.
struct DownloadsHarness : ModelHarness {
    std::string root;
    TestDownloadsController screen;
    QAbstractItemModelTester sourcesTester{screen.sources(),
                                           QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester filesTester{screen.files(),
                                         QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester pickerTester{screen.pickerRows(),
                                          QAbstractItemModelTester::FailureReportingMode::Fatal};

    DownloadsHarness() {
        // Texts are compared word for word, so the locale is fixed and not left to the machine.
        // The destructor goes back to the system's locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        root = connect({"Downloads"}).front();
        open();
        settle();
        // Model and screen share one executor, so a single settle() carries a change through to
        // the rows. This comes before any setModel, so the first listing is held as well.
        screen.runOn(TaskServices{clock, executor});
    }
    ~DownloadsHarness() { QLocale::setDefault(QLocale::system()); }

    // Writing to the store does not tell the model anything; the refresh makes it read the
    // records, and settle() runs the work that follows.
    void index(const std::vector<FileRecord>& records) {
        for (const auto& record : records)
            store().upsert(record);
        model->refresh();
        settle();
    }

    // Finds the role's number by its name, so `role` must be spelled as the list spells it. Values
    // are read as text, which turns a bool into "true" or "false".
    std::vector<QString> column(QAbstractItemModel* list, const char* role) const {
        std::vector<QString> values;
        for (int row = 0; row < list->rowCount(); ++row)
            values.push_back(
                list->data(list->index(row, 0), list->roleNames().key(role)).toString());
        return values;
    }
};

TEST(DownloadsController, ShowsLoadingThenTheGroupsAsCards) {
    DownloadsHarness h;
    h.index({downloadFile(h.root, "a.pdf", 10, "https://slack.com/a"),
             downloadFile(h.root, "b.pdf", 20, "https://slack.com/b"),
             downloadFile(h.root, "c.zip", 30, "https://files.example.org/c"),
             downloadFile(h.root, "d.txt", 40)});
    h.screen.setModel(h.model.get());
    // Nothing queued has run yet, so the screen must say it is loading and not that there are no
    // downloads.
    EXPECT_EQ(h.screen.state(), DownloadsController::State::Loading);
    EXPECT_EQ(h.screen.totalText(), "0");
    h.settle();

    EXPECT_EQ(h.screen.state(), DownloadsController::State::Ready);
    EXPECT_EQ(h.screen.totalText(), "4");
    // Slack and the website are the two sources. Files without a saved address have a card but are
    // not counted as a source.
    EXPECT_EQ(h.screen.sourcesText(), "downloads · 2 sources");
    // "All downloads", the one known service, then "Other downloads"; the website has no card.
    EXPECT_EQ(h.column(h.screen.sources(), "sourceId"),
              (std::vector<QString>{"all", "slack", "unknown"}));
    // c.zip is counted only under "All downloads", so the other cards add up to 3 of the 4 files.
    EXPECT_EQ(h.column(h.screen.sources(), "countText"),
              (std::vector<QString>{"4 files", "2 files", "1 file"}));
    EXPECT_EQ(h.column(h.screen.sources(), "accessibleName")[1], "Slack, 2 files");
    // Every card draws its symbol: a name missing from the symbol table draws nothing.
    for (const QString& symbol : h.column(h.screen.sources(), "symbol"))
        EXPECT_FALSE(Symbols::glyph(symbol.toStdString()).isEmpty()) << symbol.toStdString();
    EXPECT_EQ(h.screen.title(), "All downloads");
    EXPECT_TRUE(h.screen.hasCurrentFilter());
    EXPECT_EQ(h.column(h.screen.files(), "name"),
              (std::vector<QString>{"d.txt", "c.zip", "b.pdf", "a.pdf"}));
    EXPECT_EQ(h.column(h.screen.files(), "sourceName"),
              (std::vector<QString>{"", "files.example.org", "Slack", "Slack"}));

    // The unknown group chosen: it is the last card, once, and the note explains it.
    h.screen.selectSource("unknown");
    h.settle();
    EXPECT_EQ(h.column(h.screen.sources(), "sourceId"),
              (std::vector<QString>{"all", "slack", "unknown"}));
    EXPECT_EQ(h.screen.title(), "Other downloads");
    EXPECT_EQ(h.screen.note(), "These files have no saved website. Your files are still here.");
    EXPECT_EQ(h.column(h.screen.files(), "name"), (std::vector<QString>{"d.txt"}));
    EXPECT_EQ(h.column(h.screen.files(), "sourceName"), (std::vector<QString>{""}));
}

TEST(DownloadsController, AnEmptyLibraryEndsInTheEmptyState) {
    DownloadsHarness h;
    h.screen.setModel(h.model.get());
    h.settle();
    EXPECT_EQ(h.screen.state(), DownloadsController::State::Empty);
    EXPECT_TRUE(h.screen.featured().empty());
}

// Runs the model's work until the screen has read a grouping of `total` downloads, leaving the
// screen's own filter of it queued.
bool groupedUpTo(DownloadsHarness& h, const char* total) {
    // Runs one task at a time and looks at the total between tasks. Settling would also run the
    // filter that the new grouping has just queued. The bound ends the loop if work keeps queueing
    // more work, and an empty queue means the total was never reached.
    for (int step = 0; step < 1000; ++step) {
        test::deliver();
        if (h.screen.totalText() == total)
            return true;
        if (!h.executor->runFirst())
            return false;
    }
    return false;
}

// Groups without their filtered files would read as "No matching downloads".
TEST(DownloadsController, StaysLoadingUntilTheFirstFilesAreFiltered) {
    DownloadsHarness h;
    h.index({downloadFile(h.root, "a.pdf", 10), downloadFile(h.root, "b.pdf", 20)});
    h.screen.setModel(h.model.get());
    // The total is already known here, but no file has been filtered yet, which is the moment the
    // state must not call Ready.
    ASSERT_TRUE(groupedUpTo(h, "2"));
    EXPECT_EQ(h.screen.state(), DownloadsController::State::Loading);

    h.settle();
    EXPECT_EQ(h.screen.state(), DownloadsController::State::Ready);
    EXPECT_EQ(h.screen.shownCount(), 2);
}

// While a smaller library's downloads are filtered, the list shown is still the previous one,
// read from the library it was filtered from.
TEST(DownloadsController, ANewerLibraryReplacesTheShownFilesOnlyWhenFiltered) {
    DownloadsHarness h;
    h.index({downloadFile(h.root, "a.pdf", 10), downloadFile(h.root, "b.pdf", 20),
             downloadFile(h.root, "c.pdf", 30)});
    h.screen.setModel(h.model.get());
    h.settle();
    const std::vector<QString> before{"c.pdf", "b.pdf", "a.pdf"};
    ASSERT_EQ(h.column(h.screen.files(), "name"), before);
    h.screen.selectFile(QString::fromStdString(h.root + "/a.pdf"));
    ASSERT_TRUE(h.screen.hasSelection());

    // Leaves a library of one file while three rows are still shown. Reading those rows from the
    // new library would ask it for files it no longer has.
    h.store().remove({h.root + "/b.pdf", h.root + "/c.pdf"});
    h.model->refresh();
    ASSERT_TRUE(groupedUpTo(h, "1"));
    // a.pdf is in both libraries, so the selection has no reason to go.
    EXPECT_TRUE(h.screen.hasSelection());
    h.model->setSelectedFile(std::optional<LibraryRecord>()); // the list is drawn again
    EXPECT_EQ(h.column(h.screen.files(), "name"), before);

    h.settle();
    EXPECT_EQ(h.column(h.screen.files(), "name"), (std::vector<QString>{"a.pdf"}));
}

TEST(DownloadsController, TypingShowsOnlyTheNewestRunAndDeselectsHiddenFiles) {
    DownloadsHarness h;
    h.index({downloadFile(h.root, "report.pdf", 10), downloadFile(h.root, "photo.png", 20),
             downloadFile(h.root, "resume.pdf", 30)});
    h.screen.setModel(h.model.get());
    h.settle();
    h.screen.selectFile(QString::fromStdString(h.root + "/photo.png"));
    ASSERT_TRUE(h.screen.hasSelection());

    h.screen.setSearch("r");
    EXPECT_FALSE(h.screen.hasCurrentFilter());
    // The selection goes with the change of input, before any result.
    EXPECT_FALSE(h.model->selectedFile());
    // Each change outdates the run before it, so three runs have been asked for and only "rep" may
    // publish.
    h.screen.setSearch("re");
    h.screen.setSearch("rep");
    // Chosen from the files still shown; the result that hides it deselects it.
    h.screen.selectFile(QString::fromStdString(h.root + "/photo.png"));
    ASSERT_TRUE(h.model->selectedFile());
    // Only the last run's key is current: the earlier runs publish nothing.
    h.settle();
    EXPECT_TRUE(h.screen.hasCurrentFilter());
    // The name tells the runs apart: "r" and "re" would also have listed resume.pdf.
    EXPECT_EQ(h.column(h.screen.files(), "name"), (std::vector<QString>{"report.pdf"}));
    EXPECT_FALSE(h.model->selectedFile());
    EXPECT_EQ(h.screen.visibleCountText(), "1");
}

// A filter that fails is said with its sentence, never shown as "No matching downloads"; the next
// filter that succeeds lists the files again.
TEST(DownloadsController, AFailedFilterShowsItsSentenceNotNoMatches) {
    DownloadsHarness h;
    h.index({downloadFile(h.root, "report.pdf", 10), downloadFile(h.root, "photo.png", 20)});
    h.screen.setModel(h.model.get());
    h.settle();
    ASSERT_EQ(h.screen.shownCount(), 2);
    // Keeps the real filter so that it can be put back for the second half of the test.
    const auto working = h.screen.filtering_;
    // The return type has to be written out: a body that only throws would be deduced as void and
    // would not fit the filter's signature.
    h.screen.filtering_ = [](auto&&...) -> LibraryIndices {
        throw std::runtime_error("Index database: disk I/O error");
    };

    h.screen.setSearch("rep");
    h.settle();
    EXPECT_EQ(h.screen.errorText(), QStringLiteral("Index database: disk I/O error"));
    // A failed run still counts as the answer to the current search. Otherwise the page would go
    // on waiting for a result that never comes.
    EXPECT_TRUE(h.screen.hasCurrentFilter());
    EXPECT_EQ(h.screen.shownCount(), 0);

    h.screen.filtering_ = working;
    h.screen.setSearch("repo");
    // The new search runs the restored filter, and its success clears the sentence as well as
    // bringing the rows back.
    h.settle();
    EXPECT_TRUE(h.screen.errorText().isEmpty());
    EXPECT_EQ(h.column(h.screen.files(), "name"), (std::vector<QString>{"report.pdf"}));
}

TEST(DownloadsController, ANewLibraryKeepsTheSearchAndFallsBackToAllWhenTheSourceWent) {
    DownloadsHarness h;
    h.index({downloadFile(h.root, "a.pdf", 10, "https://slack.com/a"),
             downloadFile(h.root, "b.pdf", 20)});
    h.screen.setModel(h.model.get());
    h.settle();
    h.screen.selectSource("slack");
    h.settle();
    EXPECT_EQ(h.screen.title(), "Slack");
    h.screen.page()->loadMore();

    // a.pdf was the only file from Slack, so the chosen source disappears with it. The choice
    // itself is kept in the model, which is why the fallback is checked there as well as in the
    // title.
    h.store().remove({h.root + "/a.pdf"});
    h.model->refresh();
    h.settle();
    EXPECT_EQ(h.model->downloadSourceSelection(), "all");
    EXPECT_EQ(h.screen.title(), "All downloads");
    EXPECT_EQ(h.column(h.screen.files(), "name"), (std::vector<QString>{"b.pdf"}));

    h.screen.setSearch("b");
    h.settle();
    // Both names contain "b", so the kept search lists both, the newer bb.pdf first.
    h.index({downloadFile(h.root, "bb.pdf", 30)});
    EXPECT_EQ(h.screen.search(), "b");
    EXPECT_EQ(h.column(h.screen.files(), "name"), (std::vector<QString>{"bb.pdf", "b.pdf"}));
}

TEST(DownloadsController, PagesFilesAndResetsOnANewSearch) {
    DownloadsHarness h;
    std::vector<FileRecord> records;
    for (int n = 0; n < 450; ++n)
        records.push_back(downloadFile(h.root, "f" + std::to_string(n) + ".pdf", n));
    h.index(records);
    h.screen.setModel(h.model.get());
    h.settle();
    // Steps build on one another, with pages of 200: 200, 400, then the 50 files left. The last
    // step loads once more at the end and must change nothing.
    const struct {
        int loads;
        int shown;
        bool more;
    } steps[] = {{0, 200, true}, {1, 400, true}, {1, 450, false}, {1, 450, false}};
    for (const auto& step : steps) {
        for (int n = 0; n < step.loads; ++n)
            h.screen.loadMore();
        EXPECT_EQ(h.screen.files()->rowCount(), step.shown);
        EXPECT_EQ(h.screen.page()->hasMore(), step.more);
    }
    // Every name contains "f", so all 450 files still match. A count of 200 can then come only
    // from paging starting again, not from a narrower search.
    h.screen.setSearch("f");
    h.settle();
    EXPECT_EQ(h.screen.files()->rowCount(), 200);
    EXPECT_EQ(h.screen.page()->countText(), "200 of 450 downloads");
}

TEST(DownloadsController, PickerMatchesAndPagesSources) {
    DownloadsHarness h;
    std::vector<FileRecord> records;
    for (int n = 0; n < 250; ++n)
        records.push_back(downloadFile(h.root, "s" + std::to_string(n) + ".pdf", n,
                                       "https://site" + std::to_string(n) + ".example.org/x"));
    // The one file without an address adds the "unknown" group to the 250 sites, which makes 251
    // sources.
    records.push_back(downloadFile(h.root, "plain.pdf", 1000));
    h.index(records);
    h.screen.setModel(h.model.get());
    h.settle();

    // "All downloads" and one page of 100 sources, then 200, then every one of the 251.
    const struct {
        int rows;
        bool more;
    } pages[] = {{101, true}, {201, true}, {252, false}};
    for (const auto& page : pages) {
        EXPECT_EQ(h.screen.pickerRows()->rowCount(), page.rows);
        EXPECT_EQ(h.screen.pickerHasMore(), page.more);
        // Called after the checks, so each entry describes the rows before this load. The final
        // call comes when there is nothing more to load.
        h.screen.pickerLoadMore();
    }
    h.screen.setPickerQuery("s");
    // The picker had grown to 252 rows, so a new query also goes back to the first page. All 250
    // sites match "s".
    EXPECT_EQ(h.screen.pickerRows()->rowCount(), 100); // no "All downloads" row while searching
    EXPECT_TRUE(h.screen.pickerHasMore());

    // Found in any case, and by a word its title "Other downloads" does not contain.
    h.screen.setPickerQuery("UNKNOWN");
    EXPECT_EQ(h.column(h.screen.pickerRows(), "sourceId"), (std::vector<QString>{"unknown"}));
    h.screen.setPickerQuery("nothing like it");
    EXPECT_EQ(h.screen.pickerRows()->rowCount(), 0);
    EXPECT_EQ(h.screen.pickerEmptyText(), "No sources match \u201Cnothing like it\u201D");
    // Clears the query, which brings back the "All downloads" row, first in the list and still the
    // chosen one.
    h.screen.resetPicker();
    EXPECT_EQ(h.column(h.screen.pickerRows(), "selected")[0], "true");
}

// The whole road: files carrying the browser's origin attribute, indexed by the real indexer,
// come out grouped by where they came from.
TEST(DownloadsController, GroupsARealFolderIndexedByTheRealIndexer) {
    ModelHarness h;
    const std::string folder = h.home.createFolder("Downloads");
    // The origin address is stored as an extended attribute. Where the file system has none, every
    // file would come out as "unknown", so the test is skipped and does not fail.
    if (!xattr::supported(folder))
        GTEST_SKIP() << "this machine lacks user extended attributes in its temporary folder";
    const struct {
        const char* name;
        const char* url;
    } files[] = {
        {"slides.pdf", "https://files.slack.com/x/slides.pdf"},
        {"notes.txt", "https://slack.com/y/notes.txt"},
        {"tool.zip", "https://github.com/o/r/tool.zip"},
        {"plain.txt", nullptr},
    };
    // Files and attributes are written before the folder is connected, so the first indexing
    // already finds the addresses.
    for (const auto& file : files) {
        const std::string path = h.home.createFile(std::string("Downloads/") + file.name, "x");
        if (file.url)
            xattr::write(path, xattr::kOriginUrl, file.url);
    }
    auto& model = h.open();
    model.folders()->presentFolderPicker(std::nullopt, false);
    // Stands in for a person choosing the folder: the harness's picker shows nothing and waits for
    // its completion to be called.
    h.picker->completion(std::vector<std::string>{folder});
    h.settle();

    DownloadsController screen;
    screen.runOn(TaskServices{h.clock, h.executor});
    // The model has finished indexing by now, so this also covers a screen opened on a library
    // that is already loaded.
    screen.setModel(&model);
    h.settle();
    // Stops here if there is no grouping, as the loop below dereferences it.
    ASSERT_TRUE(screen.grouping());
    std::vector<std::pair<std::string, std::size_t>> groups;
    for (const DownloadGroup& group : screen.grouping()->groups)
        groups.emplace_back(group.id, group.files.size());
    // files.slack.com and slack.com end in the same group. The order is compared too, with the
    // files of no known origin last.
    EXPECT_EQ(groups, (std::vector<std::pair<std::string, std::size_t>>{
                          {"slack", 2}, {"github", 1}, {"unknown", 1}}));
}

// A download sent to the Trash leaves the list as its receipt arrives, before the downloads are
// grouped and filtered again without it.
TEST(DownloadsController, ATrashedDownloadLeavesBeforeTheDownloadsAreListedAgain) {
    test::TrashableDocs h({"a.pdf", "b.pdf", "c.pdf"}, "words", "Downloads");
    // Separate from the harness's executor, so the model's work can finish while the screen's
    // stays queued.
    auto lists = std::make_shared<test::ManualExecutor>(); // the screen's work, held
    TestDownloadsController screen;
    screen.runOn(TaskServices{h.clock, lists});
    screen.setModel(h.model.get());
    // The executors are settled in turn because work finished on one side can queue work on the
    // other. A single pass could stop before the files are listed.
    for (int turn = 0; turn < 3; ++turn) {
        h.settle();
        test::settle(*lists);
    }
    auto listed = [&] {
        std::vector<QString> paths;
        for (int row = 0; row < screen.files()->rowCount(); ++row)
            paths.push_back(
                screen.files()
                    ->data(screen.files()->index(row, 0), screen.files()->roleNames().key("path"))
                    .toString());
        // Sorted because this test is about which files are listed, not their order.
        std::sort(paths.begin(), paths.end());
        return paths;
    };
    const auto path = [&](const char* name) { return QString::fromStdString(h.path(name)); };
    ASSERT_EQ(listed(), (std::vector<QString>{path("a.pdf"), path("b.pdf"), path("c.pdf")}));

    ASSERT_TRUE(h.trash(h.path("b.pdf")));
    // Nothing has run on `lists` since the file was trashed, so b.pdf cannot have left through a
    // new grouping or filter.
    EXPECT_EQ(listed(), (std::vector<QString>{path("a.pdf"), path("c.pdf")}));

    // Lets the held work catch up. The fresh listing must agree with the early removal: b.pdf does
    // not come back and no other file is lost.
    for (int turn = 0; turn < 3; ++turn) {
        h.settle();
        test::settle(*lists);
    }
    EXPECT_EQ(listed(), (std::vector<QString>{path("a.pdf"), path("c.pdf")}));
}

} // namespace
} // namespace tamrel
