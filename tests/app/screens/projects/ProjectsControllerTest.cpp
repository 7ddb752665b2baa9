/*
 * Drives the projects screen's controller and its file picker over a real model, with time and
 * background work under the test's control. A harness connects a folder and opens the model, tests
 * then index files and create projects, and handing the model to the screen starts it. Work is
 * queued until settle runs it, so tests can look at a state both before and after. The first part
 * covers selection, sheets, deletion with its undo, and the list of linked files; the second
 * covers searching, paging and choosing in the picker.
 */
#include "screens/projects/ProjectsController.h"

#include "model/AppProjects.h"
#include "support/ModelHarness.h"
#include "support/TrashableDocs.h"

#include <QAbstractItemModelTester>
#include <algorithm>
#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::ModelHarness;

// The controller on the harness's manual clock and executor.
class TestProjectsController : public ProjectsController {
public:
    using ProjectsController::useServices;
};

// The model harness is the base class, so its clock and executor exist before the screen that
// borrows them.
struct ProjectsHarness : ModelHarness {
    std::string docs;
    TestProjectsController screen;
    // Watches the project rows through every test and aborts the run when the model breaks Qt's
    // rules, such as a wrong insert or remove signal. It is declared after the screen because it
    // is built from the screen's rows.
    QAbstractItemModelTester rowsTester{screen.projects(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal};

    // The screen gets its services here but no model yet, so a test can prepare files and projects
    // before showScreen.
    ProjectsHarness() {
        docs = connect({"Docs"}).front();
        open();
        settle();
        screen.useServices({clock, executor});
    }

    AppProjects& projects() { return *model->projects(); }

    // Indexes `names` under Docs, the first newest (library order is newest first).
    void index(const std::vector<std::string>& names) {
        // Each name gets a date one lower than the one before: the first 5000, the second 4999.
        // That makes the order of the names the library order.
        Date modified = 5000;
        for (const auto& name : names)
            store().upsert(test::record(docs, name, modified--));
        // Writing to the store is not enough; the refresh and the settled work bring the records
        // into the model's list.
        model->refresh();
        settle();
    }
    std::string path(const std::string& name) const { return docs + "/" + name; }

    // Needs a name that createSpace accepts, since the result is dereferenced at once.
    std::string create(const QString& name) { return *projects().createSpace(name); }
    // Links by path whether or not the file was indexed. The project must exist, because the
    // lookup's result is dereferenced.
    void link(const std::string& id, const std::vector<std::string>& names) {
        std::vector<FileRecord> files;
        for (const auto& name : names)
            files.push_back(test::record(docs, name, 0));
        projects().addToSpace(files, *space(id));
    }
    // Points into the model's list of projects, so look the project up again after a change
    // instead of keeping the pointer.
    const ProjectSpace* space(const std::string& id) {
        for (const auto& each : projects().spaces())
            if (each.id == id)
                return &each;
        return nullptr;
    }
    // Settles as well, so the linked files have been found by the time it returns. A test that
    // wants to see the search still running calls setModel itself.
    void showScreen() {
        screen.setModel(model.get());
        settle();
    }
    QString shown() const { return screen.shownId(); }
};

std::vector<std::string> names(const RecordListModel& rows) {
    std::vector<std::string> found;
    for (const auto& record : rows.records())
        found.push_back(record.name);
    return found;
}

// Walks one screen through a chain of changes, where every step starts from the selection the one
// before it left. The steps cannot be reordered on their own.
TEST(ProjectsController, SelectionFollowsShowingCreatingDeletingAndRestoring) {
    ProjectsHarness h;
    const std::string a = h.create("A");
    const std::string b = h.create("B");
    const std::string c = h.create("C");
    h.showScreen();
    // The first project is selected when the screen comes.
    EXPECT_EQ(h.screen.selected(), a);

    // Deleting another project keeps the selection.
    h.screen.select(QString::fromStdString(b));
    h.screen.select(QString::fromStdString(c));
    h.screen.select(QString::fromStdString(b));
    ASSERT_EQ(h.screen.selected(), b);
    h.screen.select(QString::fromStdString(a));
    // This just asks. The project goes when confirmDelete is called, so after cancelling there are
    // still three.
    h.screen.deleteShown();
    ASSERT_TRUE(h.screen.deletion()->confirming());
    h.screen.cancelDelete();
    EXPECT_FALSE(h.screen.deletion()->confirming());
    EXPECT_EQ(h.projects().spaces().size(), 3u);

    h.screen.select(QString::fromStdString(b));
    // Deleting the selected project selects the one after it.
    h.screen.deleteShown();
    h.screen.confirmDelete();
    EXPECT_FALSE(h.screen.deletion()->confirming());
    EXPECT_EQ(h.screen.selected(), c);
    EXPECT_EQ(h.shown().toStdString(), c);

    // Deleting a project that is not selected keeps the selection.
    h.projects().removeSpace(*h.space(a));
    EXPECT_EQ(h.screen.selected(), c);

    // Restoring selects the restored project, at the end of the list.
    h.screen.restore();
    // Two projects have been deleted by now, b and then a. The later one comes back, although it
    // was not deleted through the screen.
    EXPECT_EQ(h.screen.selected(), a);
    EXPECT_EQ(h.projects().spaces().back().id, a);

    // Creating selects the new project.
    h.screen.newProject();
    // The name is typed with spaces around it and must be saved without them.
    h.screen.sheets()->setName("  D ");
    EXPECT_TRUE(h.screen.commitName());
    EXPECT_EQ(h.projects().spaces().back().name, "D");
    EXPECT_EQ(h.screen.selected(), h.projects().spaces().back().id);
    EXPECT_EQ(h.screen.sheets()->sheet(), ProjectSheets::NoSheet);
}

TEST(ProjectsController, DeletingTheLastProjectLeavesNoneShownAndUndoBringsItBack) {
    ProjectsHarness h;
    const std::string a = h.create("A");
    h.showScreen();
    h.screen.deleteShown();
    h.screen.confirmDelete();
    EXPECT_FALSE(h.screen.hasProjects());
    EXPECT_EQ(h.screen.selected(), std::nullopt);
    // The notice does not depend on a project being shown, otherwise deleting the last one would
    // leave no way to undo it.
    EXPECT_TRUE(h.screen.deleted()->shown());
    h.screen.restore();
    EXPECT_TRUE(h.screen.hasProjects());
    EXPECT_EQ(h.screen.selected(), a);
}

TEST(ProjectsController, SheetsCarryTheirIdentityTextsAndName) {
    ProjectsHarness h;
    const std::string a = h.create("Goa trip");
    h.showScreen();
    // Sheet identities carry the id in upper case, whatever case the project itself uses.
    const QString upper = QString::fromStdString(a).toUpper();

    h.screen.newProject();
    EXPECT_EQ(h.screen.sheets()->identity(), "create");
    EXPECT_EQ(h.screen.sheets()->title(), "Create a project");
    EXPECT_EQ(h.screen.sheets()->saveTitle(), "Create project");
    EXPECT_EQ(h.screen.sheets()->name(), "");
    EXPECT_FALSE(h.screen.sheets()->canSaveName());

    // The create sheet is still open here, and the rename sheet simply takes its place, starting
    // with the project's current name.
    h.screen.renameShown();
    EXPECT_EQ(h.screen.sheets()->identity(), "rename-" + upper);
    EXPECT_EQ(h.screen.sheets()->title(), "Rename project");
    EXPECT_EQ(h.screen.sheets()->subtitle(),
              QStringLiteral("Choose a new name for \u201cGoa trip\u201d."));
    EXPECT_EQ(h.screen.sheets()->saveTitle(), "Save name");
    EXPECT_EQ(h.screen.sheets()->name(), "Goa trip");
    EXPECT_TRUE(h.screen.sheets()->canSaveName());

    // A blank name is refused and the sheet stays.
    h.screen.sheets()->setName(QStringLiteral(" \t\n\u0085"));
    EXPECT_FALSE(h.screen.sheets()->canSaveName());
    EXPECT_FALSE(h.screen.commitName());
    EXPECT_EQ(h.screen.sheets()->sheet(), ProjectSheets::RenameSheet);
    h.screen.sheets()->setName(" Goa  trip 2 ");
    // Counts the saves: one rename must raise the revision by exactly one. The two spaces inside
    // the new name are kept.
    const quint64 revision = h.projects().spacesRevision();
    EXPECT_TRUE(h.screen.commitName());
    EXPECT_EQ(h.projects().spaces().front().name, "Goa  trip 2");
    EXPECT_EQ(h.projects().spacesRevision(), revision + 1);
    EXPECT_EQ(h.screen.selected(), a);
    // A second commit finds no sheet and saves nothing.
    EXPECT_FALSE(h.screen.commitName());
    EXPECT_EQ(h.projects().spacesRevision(), revision + 1);

    h.screen.addFilesToShown();
    EXPECT_EQ(h.screen.sheets()->identity(), "files-" + upper);
    ASSERT_NE(h.screen.sheets()->picker(), nullptr);
    // Closing goes back to an empty identity, the same as having no sheet.
    h.screen.closeSheet();
    EXPECT_EQ(h.screen.sheets()->identity(), "");
}

TEST(ProjectsController, RowsCountLinksAndTheDeleteMessageNamesTheProject) {
    ProjectsHarness h;
    h.index({"a.txt", "b.txt"});
    const std::string one = h.create("One");
    const std::string two = h.create("Two");
    h.create("None");
    h.link(one, {"a.txt"});
    h.link(two, {"a.txt", "b.txt"});
    h.showScreen();
    const auto* rows = h.screen.projects();
    ASSERT_EQ(rows->rowCount(), 3);
    // Reads through the model's role, as a view would, so the role itself is covered and not just
    // the text rule.
    const auto linkCount = [&](int row) {
        return rows->data(rows->index(row), ProjectRows::LinkCountRole).toString();
    };
    EXPECT_EQ(linkCount(0), "1 linked file");
    EXPECT_EQ(linkCount(1), "2 linked files");
    EXPECT_EQ(linkCount(2), "0 linked files");

    // Nothing was selected by hand, so this acts on the first project. The message and button
    // title are ready while the question is open, before anything is removed.
    h.screen.deleteShown();
    EXPECT_EQ(h.screen.deletion()->message(),
              QStringLiteral("\u201cOne\u201d and its 1 file links will be removed. Your original "
                             "files will stay untouched."));
    EXPECT_EQ(h.screen.deletion()->confirmTitle(), QStringLiteral("Delete \u201cOne\u201d"));
}

// The first wait starts at 0 and the second deletion comes at 4. At 8 the notice is still there,
// and at 10.5, which is 6.5 after the second deletion, it is gone. Had the wait not started again,
// the notice would already be hidden at 8.
TEST(ProjectsController, TheNoticeHidesAfterItsWaitAndTheRestoreOfferStays) {
    ProjectsHarness h;
    h.create("Trip");
    const std::string b = h.create("Work");
    h.showScreen();
    h.screen.deleteShown();
    h.screen.confirmDelete();
    EXPECT_TRUE(h.screen.deleted()->shown());
    EXPECT_EQ(h.screen.deleted()->text(), QStringLiteral("Deleted \u201cTrip\u201d"));

    // A second deletion names the newer project and starts the wait again.
    h.clock->advance(4);
    h.settle();
    // With Trip gone, Work is the project shown, so the same call now deletes that one.
    h.screen.deleteShown();
    h.screen.confirmDelete();
    EXPECT_EQ(h.screen.deleted()->text(), QStringLiteral("Deleted \u201cWork\u201d"));
    h.clock->advance(4); // the first wait would have ended here
    h.settle();
    EXPECT_TRUE(h.screen.deleted()->shown());
    h.clock->advance(2.5);
    h.settle();
    EXPECT_FALSE(h.screen.deleted()->shown());
    EXPECT_TRUE(h.screen.deleted()->canRestore());
    EXPECT_EQ(h.screen.deleted()->restoreLabel(), QStringLiteral("Restore \u201cWork\u201d"));

    h.screen.restore();
    // Trip was deleted as well, but a single deletion is remembered, so nothing more can be
    // restored.
    EXPECT_FALSE(h.screen.deleted()->canRestore());
    EXPECT_EQ(h.screen.selected(), b);
    ASSERT_EQ(h.projects().spaces().size(), 1u);
    EXPECT_EQ(h.projects().spaces().front().name, "Work");
}

TEST(ProjectsController, DismissingTheNoticeKeepsTheRestoreOffer) {
    ProjectsHarness h;
    h.create("Trip");
    h.showScreen();
    h.screen.deleteShown();
    h.screen.confirmDelete();
    h.screen.dismissNotice();
    EXPECT_FALSE(h.screen.deleted()->shown());
    EXPECT_TRUE(h.screen.deleted()->canRestore());
}

TEST(ProjectsController, DetailListsLinkedLibraryFilesInLibraryOrderAndCountsTheMissing) {
    ProjectsHarness h;
    h.index({"A.txt", "B.txt", "C.txt", "D.txt"});
    const std::string id = h.create("Trip");
    // Linked in an order unlike the library's, to tell the two apart: the list below must follow
    // the library.
    h.link(id, {"C.txt", "A.txt", "B.txt"});
    h.showScreen();
    ProjectDetail& detail = *h.screen.detail();
    EXPECT_EQ(detail.state(), ProjectDetail::Listing);
    EXPECT_EQ(names(*detail.files()), (std::vector<std::string>{"A.txt", "B.txt", "C.txt"}));
    EXPECT_EQ(detail.missingNote(), "");

    // A file leaves the library: it counts as missing.
    h.store().remove({h.path("B.txt")});
    h.model->refresh();
    h.settle();
    EXPECT_EQ(names(*detail.files()), (std::vector<std::string>{"A.txt", "C.txt"}));
    EXPECT_EQ(detail.missingNote(), "1 linked files are outside your current library.");

    // Removing a link.
    h.screen.removeLink(QString::fromStdString(h.path("A.txt")));
    h.settle();
    EXPECT_EQ(names(*detail.files()), (std::vector<std::string>{"C.txt"}));
    // The project's own paths keep the order of linking and still hold the missing B, though the
    // list shows C alone.
    EXPECT_EQ(h.space(id)->paths, (std::vector<std::string>{h.path("C.txt"), h.path("B.txt")}));
}

TEST(ProjectsController, DetailEmptyStatesAndItsFirstSearch) {
    ProjectsHarness h;
    h.index({"A.txt"});
    const std::string id = h.create("Trip");
    // Called without settling, so that the state before the first result can be seen.
    h.screen.setModel(h.model.get());
    ProjectDetail& detail = *h.screen.detail();
    EXPECT_EQ(detail.state(), ProjectDetail::Finding);
    h.settle();
    EXPECT_EQ(detail.state(), ProjectDetail::NoLinks);
    EXPECT_EQ(detail.emptyTitle(), "Add your first files");

    h.link(id, {"A.txt"});
    h.settle();
    EXPECT_EQ(detail.state(), ProjectDetail::Listing);
    h.store().remove({h.path("A.txt")});
    h.model->refresh();
    h.settle();
    // The project has a link but the library has none of its files, which is a different state
    // from having no links. The note stays empty because the title already says what is wrong.
    EXPECT_EQ(detail.state(), ProjectDetail::Unavailable);
    EXPECT_EQ(detail.emptyTitle(), QStringLiteral("Your linked files aren\u2019t available yet"));
    EXPECT_EQ(detail.missingNote(), "");
}

TEST(ProjectsController, DetailPagesTwoHundredAndStartsAfreshForAnotherProject) {
    ProjectsHarness h;
    std::vector<std::string> files;
    for (int at = 0; at < 250; ++at)
        files.push_back("f" + std::to_string(at) + ".txt");
    h.index(files);
    const std::string big = h.create("Big");
    h.create("Small");
    h.link(big, files);
    h.showScreen();
    ProjectDetail& detail = *h.screen.detail();
    // The first page is 200 of the 250 linked files, and one more step reaches the end.
    EXPECT_EQ(detail.files()->rowCount(), 200);
    EXPECT_TRUE(detail.page()->hasMore());
    detail.page()->loadMore();
    EXPECT_EQ(detail.files()->rowCount(), 250);
    EXPECT_FALSE(detail.page()->hasMore());
    // A new derivation keeps the page.
    h.screen.removeLink(QString::fromStdString(h.path("f0.txt")));
    h.settle();
    EXPECT_EQ(detail.files()->rowCount(), 249);
    // One file fewer is listed, yet the limit stays at 250. Falling back to 200 would pull rows
    // away from under the reader.
    EXPECT_EQ(detail.page()->limit(), 250);

    h.screen.select(QString::fromStdString(h.projects().spaces()[1].id));
    // Checked without settling: the limit and the state must change with the selection, before the
    // other project's files are found.
    EXPECT_EQ(detail.page()->limit(), 200);
    EXPECT_EQ(detail.state(), ProjectDetail::Finding);
}

// ---- The file picker ----------------------------------------------------------------------

struct PickerHarness : ProjectsHarness {
    std::string id;
    // Counted apart from the names, so a second hand-over would be noticed even if it were empty.
    int addCalls = 0;
    std::vector<std::string> added;

    explicit PickerHarness(const std::vector<std::string>& library,
                           const std::vector<std::string>& linked = {}) {
        index(library);
        id = create("Trip");
        link(id, linked);
    }

    // Hides the base harness's open, which opened the model in the constructor. The callback
    // writes to this harness, so the harness must outlive the picker; tests declare it first.
    std::unique_ptr<ProjectFilePicker> open() {
        auto opened = std::make_unique<ProjectFilePicker>(
            *space(id), model->files(),
            [this](std::vector<LibraryRecord> chosen) {
                ++addCalls;
                for (const auto& record : chosen)
                    added.push_back(record.name);
            },
            TaskServices{clock, executor});
        return opened;
    }
};

std::vector<std::string> shownNames(const ProjectFilePicker& picker) {
    std::vector<std::string> found;
    // The cast is there because rows() cannot be called on a const picker. Nothing is changed
    // through it.
    for (const auto& row : const_cast<ProjectFilePicker&>(picker).rows()->shown())
        found.push_back(row.record.name);
    return found;
}

// Indexed with img10 before img2, so the expected order can only come from comparing the names by
// number. The linked file is left out.
TEST(ProjectFilePicker, ListsUnlinkedFilesInNumericNameOrderAtOnce) {
    PickerHarness h({"img10.png", "img2.png", "Notes.txt", "linked.txt"}, {"linked.txt"});
    auto picker = h.open();
    EXPECT_EQ(picker->state(), ProjectFilePicker::Finding);
    h.settle(); // no wait for an empty search
    EXPECT_EQ(picker->state(), ProjectFilePicker::Listing);
    EXPECT_EQ(shownNames(*picker),
              (std::vector<std::string>{"img2.png", "img10.png", "Notes.txt"}));
    EXPECT_EQ(picker->heading(), QStringLiteral("Add files to \u201cTrip\u201d"));
    EXPECT_EQ(picker->selectedText(), "0 selected");
    EXPECT_EQ(picker->addText(), "Add 0 files");
}

// "rep" is typed at 0 and "bea" at 0.1. At 0.2 the first would have been due, but typing again
// restarted the pause, so both files are still listed. At 0.26, which is 0.16 after the last
// change, the search for "bea" runs.
TEST(ProjectFilePicker, TypingWaitsAPauseAndDropsOutdatedSearches) {
    PickerHarness h({"beach.jpg", "report.pdf"});
    auto picker = h.open();
    h.settle();
    picker->setQuery("rep");
    h.settle();
    // Still the previous matches until the pause has passed.
    EXPECT_EQ(shownNames(*picker), (std::vector<std::string>{"beach.jpg", "report.pdf"}));
    h.clock->advance(0.1);
    picker->setQuery("bea");
    h.clock->advance(0.1);
    h.settle();
    EXPECT_EQ(picker->state(), ProjectFilePicker::Listing);
    EXPECT_EQ(shownNames(*picker).size(), 2u);
    h.clock->advance(0.06);
    h.settle();
    EXPECT_EQ(shownNames(*picker), (std::vector<std::string>{"beach.jpg"}));

    picker->setQuery("nothing");
    // Longer than the pause, so the search is due when the work is settled.
    h.clock->advance(0.2);
    h.settle();
    EXPECT_EQ(picker->state(), ProjectFilePicker::Empty);
    EXPECT_EQ(picker->emptyTitle(), "No files to add here");
}

TEST(ProjectFilePicker, EmptyLibraryAsksToConnectFiles) {
    PickerHarness h({});
    auto picker = h.open();
    h.settle();
    EXPECT_EQ(picker->state(), ProjectFilePicker::Empty);
    // An empty library gets a title of its own, because clearing the search would not help there.
    EXPECT_EQ(picker->emptyTitle(), "Connect your files first");
    EXPECT_EQ(picker->emptyMessage(), "Use Connect your computer in the main window. Your files "
                                      "will appear in the library automatically.");
}

TEST(ProjectFilePicker, PagesAHundredAndTypingShrinksThePageBack) {
    std::vector<std::string> files;
    for (int at = 0; at < 250; ++at)
        files.push_back("f" + std::to_string(at) + ".txt");
    PickerHarness h(files);
    auto picker = h.open();
    h.settle();
    EXPECT_EQ(picker->rows()->rowCount(), 100);
    EXPECT_EQ(picker->pagingText(), "100 of 250 files");
    EXPECT_TRUE(picker->hasMore());
    // Two steps go from 100 to 200 and then to 250, where the page ends with the matches.
    picker->showMore();
    picker->showMore();
    EXPECT_EQ(picker->rows()->rowCount(), 250);
    EXPECT_EQ(picker->pagingText(), "250 of 250 files");
    EXPECT_FALSE(picker->hasMore());

    picker->setQuery("f");
    // At once, before the pause, still over the previous matches.
    EXPECT_EQ(picker->visibleLimit(), 100);
    EXPECT_EQ(picker->rows()->rowCount(), 100);
}

// zeta.txt is the newest file but the last by name, so library order and picker order put it at
// opposite ends.
TEST(ProjectFilePicker, SelectShownKeepsEarlierChoicesAndAddHandsAllOverOnceInLibraryOrder) {
    std::vector<std::string> files{"zeta.txt", "alpha.txt"};
    for (int at = 0; at < 150; ++at)
        files.push_back("photo" + std::to_string(at) + ".jpg");
    PickerHarness h(files);
    auto picker = h.open();
    h.settle();

    picker->setQuery("zeta");
    h.clock->advance(0.2);
    h.settle();
    ASSERT_EQ(shownNames(*picker), (std::vector<std::string>{"zeta.txt"}));
    // The row counts within the matches shown now, so 0 means zeta.txt here and a photo further
    // down.
    picker->setChosen(0, true);
    EXPECT_EQ(picker->selectedText(), "1 selected");
    EXPECT_EQ(picker->addText(), "Add 1 file");

    picker->setQuery("photo");
    h.clock->advance(0.2);
    h.settle();
    // Takes the 100 photos on the page, not all 150 matches. With zeta.txt, chosen under an
    // earlier search and no longer shown, that makes 101.
    picker->selectShown();
    EXPECT_EQ(picker->selectedCount(), 101);
    picker->selectShown(); // again: nothing changes
    EXPECT_EQ(picker->selectedCount(), 101);
    // Unticking one.
    picker->setChosen(0, false);
    EXPECT_EQ(picker->selectedCount(), 100);

    // Adding works once. The second call returns false and does not reach the callback, so a
    // double click cannot link the files twice.
    EXPECT_TRUE(picker->add());
    EXPECT_FALSE(picker->add());
    EXPECT_EQ(h.addCalls, 1);
    ASSERT_EQ(h.added.size(), 100u);
    // Ordered by name it would have come last, after the photos.
    EXPECT_EQ(h.added.front(), "zeta.txt"); // library order: the newest first
}

TEST(ProjectFilePicker, AddingThroughTheScreenLinksTheChosenFilesOnce) {
    PickerHarness h({"a.txt", "b.txt", "c.txt"}, {"b.txt"});
    h.showScreen();
    h.screen.addFilesToShown();
    // The picker belongs to the screen's sheets here, so its choice travels the real way into the
    // project.
    ProjectFilePicker* picker = h.screen.sheets()->picker();
    ASSERT_NE(picker, nullptr);
    h.settle();
    EXPECT_EQ(shownNames(*picker), (std::vector<std::string>{"a.txt", "c.txt"}));
    picker->selectShown();
    const quint64 revision = h.projects().spacesRevision();
    ASSERT_TRUE(picker->add());
    // The whole choice is handed over in one call, but every path is saved as a change of its own.
    EXPECT_EQ(h.projects().spacesRevision(), revision + 2); // once per added path
    // New links go after the existing one, in library order among themselves.
    EXPECT_EQ(h.space(h.id)->paths,
              (std::vector<std::string>{h.path("b.txt"), h.path("a.txt"), h.path("c.txt")}));
}

// A project's file sent to the Trash leaves its list as the receipt arrives, before the project's
// files are found again in the library without it, and then counts as missing.
TEST(ProjectsController, ATrashedFileLeavesBeforeTheProjectsFilesAreFoundAgain) {
    test::TrashableDocs h;
    // Kept apart from the harness's own executor, so the model's work can run while the screen's
    // search for files waits.
    auto lists = std::make_shared<test::ManualExecutor>(); // the screen's work, held
    TestProjectsController screen;
    screen.useServices({h.clock, lists});
    const std::string id = *h.model->projects()->createSpace(QStringLiteral("Trip"));
    std::vector<LibraryRecord> files(h.model->files()->begin(), h.model->files()->end());
    for (const ProjectSpace& space : h.model->projects()->spaces())
        if (space.id == id)
            h.model->projects()->addToSpace(files, space);
    // Both queues have to be emptied: the model's by the harness and the screen's through its own
    // executor.
    screen.setModel(h.model.get());
    h.settle();
    test::settle(*lists);
    ProjectDetail& detail = *screen.detail();
    auto listed = [&] {
        std::vector<std::string> found = names(*detail.files());
        // Sorted because the order of the files is not what this test is about.
        std::sort(found.begin(), found.end());
        return found;
    };
    ASSERT_EQ(listed(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));

    ASSERT_TRUE(h.trash(h.path("b.txt")));
    // Proves that the new search has not run yet, so the shorter list below comes from the receipt
    // alone. The state stays Listing and does not drop back to Finding.
    EXPECT_GT(lists->pending(), 0u);
    EXPECT_EQ(listed(), (std::vector<std::string>{"a.txt", "c.txt"}));
    EXPECT_EQ(detail.state(), ProjectDetail::Listing);

    // Now the search runs. The list stays as it was, and the link that is left over turns up in
    // the note.
    test::settle(*lists);
    EXPECT_EQ(listed(), (std::vector<std::string>{"a.txt", "c.txt"}));
    EXPECT_EQ(detail.missingNote(), "1 linked files are outside your current library.");
}

} // namespace
} // namespace tamrel
