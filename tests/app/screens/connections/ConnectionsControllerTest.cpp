#include "screens/connections/ConnectionsController.h"

#include "index/IndexStore.h"
#include "model/AppProjects.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"
#include "support/TrashableDocs.h"

#include <QAbstractItemModelTester>
#include <functional>
#include <gtest/gtest.h>

namespace tamrel {
namespace {

using test::ModelHarness;

struct TestConnectionsController : ConnectionsController {
    using ConnectionsController::presenting_;
    using ScreenController::useServices;
};

// Files a…e in one folder and f in another, the connections screen over them on the harness's
// clock and executor.
struct ConnectionsHarness : ModelHarness {
    std::string docs;
    std::string other;
    TestConnectionsController connections;
    QAbstractItemModelTester rowsTester{connections.related(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal};

    // `selected`: the file selected elsewhere (the library) before the screen opens.
    explicit ConnectionsHarness(bool withFiles = true, const char* selected = nullptr) {
        const auto folders = connect({"Docs", "Other"});
        docs = folders[0];
        other = folders[1];
        open();
        settle();
        if (withFiles) {
            int modified = 2000;
            for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
                store().upsert(test::record(docs, name, modified--));
            store().upsert(test::record(other, "f.txt", 100));
            model->refresh();
            settle();
        }
        if (selected)
            model->setSelectedFile(record(selected));
        connections.useServices({clock, executor});
        connections.setModel(model.get());
    }

    std::string path(const char* name) const {
        return (std::string(name) == "f.txt" ? other : docs) + "/" + name;
    }
    LibraryRecord record(const char* name) const {
        for (const LibraryRecord& file : *model->files())
            if (file.name == name)
                return file;
        return {};
    }
};

TEST(ConnectionsController, FollowsTheSelectedFileUntilAFocusIsChosen) {
    ConnectionsHarness h;
    h.settle();
    EXPECT_EQ(h.connections.focusName(), QStringLiteral("a.txt")); // the first file
    EXPECT_EQ(h.connections.choiceNames().value(h.connections.choiceIndex()),
              QStringLiteral("a.txt"));
    EXPECT_EQ(h.connections.linksText(), QStringLiteral("4 visible links"));

    h.model->setSelectedFile(h.record("f.txt"));
    h.settle();
    EXPECT_EQ(h.connections.focusName(), QStringLiteral("f.txt"));
    EXPECT_EQ(h.connections.related()->rowCount(), 0);

    // Entry 3 of the picker is the second choice: b.txt.
    h.connections.chooseFocus(2);
    h.settle();
    EXPECT_EQ(h.connections.focusName(), QStringLiteral("b.txt"));
    EXPECT_EQ(h.connections.choiceIndex(), 2);
    h.model->setSelectedFile(h.record("c.txt"));
    h.settle();
    EXPECT_EQ(h.connections.focusName(), QStringLiteral("b.txt"));

    h.connections.chooseFocus(0);
    h.settle();
    EXPECT_EQ(h.connections.focusName(), QStringLiteral("c.txt"));
}

// The picker names the file whose links show, however it came to show: the library's first
// file, a file selected elsewhere as the screen opens or while it shows, a file chosen in the
// picker, and the selected file followed again after "Choose a file".
struct PickerCase {
    const char* name;
    const char* selectedBefore; // selected in the library before the screen opens
    std::function<void(ConnectionsHarness&)> then;
    QString shows;
};

void PrintTo(const PickerCase& picker, std::ostream* out) {
    *out << picker.name;
}

class ConnectionsPicker : public testing::TestWithParam<PickerCase> {};

TEST_P(ConnectionsPicker, NamesTheFileWhoseLinksShow) {
    const PickerCase& c = GetParam();
    ConnectionsHarness h(true, c.selectedBefore);
    h.settle();
    if (c.then) {
        c.then(h);
        h.settle();
    }
    ASSERT_EQ(h.connections.focusName(), c.shows);
    EXPECT_GT(h.connections.choiceIndex(), 0);
    EXPECT_EQ(h.connections.choiceNames().value(h.connections.choiceIndex()), c.shows);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ConnectionsPicker,
    testing::Values(
        PickerCase{"TheFirstFile", nullptr, {}, QStringLiteral("a.txt")},
        PickerCase{"OpenedOnAFileSelectedElsewhere", "c.txt", {}, QStringLiteral("c.txt")},
        PickerCase{"OpenedOnAFileOfAnotherFolder", "f.txt", {}, QStringLiteral("f.txt")},
        PickerCase{"AFileSelectedWhileItShows", nullptr,
                   [](ConnectionsHarness& h) { h.model->setSelectedFile(h.record("d.txt")); },
                   QStringLiteral("d.txt")},
        PickerCase{"AFileChosen", "c.txt",
                   [](ConnectionsHarness& h) { h.connections.chooseFocus(2); },
                   QStringLiteral("b.txt")},
        PickerCase{"FollowingAgain", nullptr,
                   [](ConnectionsHarness& h) {
                       h.connections.chooseFocus(2);
                       h.settle();
                       h.model->setSelectedFile(h.record("e.txt"));
                       h.settle();
                       h.connections.chooseFocus(0);
                   },
                   QStringLiteral("e.txt")}),
    [](const testing::TestParamInfo<PickerCase>& testCase) {
        return std::string(testCase.param.name);
    });

// With no focus chosen, the focus file stays the one shown until the user chooses another: a
// file newer than it (a folder a shell changed) takes the library's first place, and a linked file
// is selected on the page, and neither moves the focus; the links stay as they were.
TEST(ConnectionsController, TheFocusStaysUntilTheUserChoosesAnother) {
    ConnectionsHarness h;
    h.settle();
    ASSERT_EQ(h.connections.focusName(), QStringLiteral("a.txt")); // the first file

    h.store().upsert(test::record(h.docs, "e.txt", 3000));
    h.model->refresh();
    h.settle();
    ASSERT_EQ(h.model->files()->front().name, "e.txt");
    EXPECT_EQ(h.connections.focusName(), QStringLiteral("a.txt"));
    const std::vector<ConnectionRow> links = h.connections.related()->links();

    h.connections.selectLink(QString::fromStdString(h.path("c.txt")));
    h.settle();
    ASSERT_TRUE(h.model->selectedFile());
    EXPECT_EQ(h.model->selectedFile()->name, "c.txt");
    EXPECT_EQ(h.model->selectedIDs(), std::set<std::string>{h.path("c.txt")});
    EXPECT_EQ(h.connections.focusName(), QStringLiteral("a.txt"));
    ASSERT_EQ(h.connections.related()->links().size(), links.size());
    for (std::size_t i = 0; i < links.size(); ++i)
        EXPECT_EQ(h.connections.related()->links()[i].file.path, links[i].file.path);

    // The selected file leaves the library: the focus it never took stays.
    h.store().remove({h.path("c.txt")});
    h.model->refresh();
    h.settle();
    ASSERT_FALSE(h.model->selectedFile());
    EXPECT_EQ(h.connections.focusName(), QStringLiteral("a.txt"));
}

TEST(ConnectionsController, TypingDerivesAfterAPauseAndClearingDerivesAtOnce) {
    ConnectionsHarness h;
    h.settle();
    ASSERT_EQ(h.connections.choiceNames().size(), 7);
    h.connections.setChoiceQuery(QStringLiteral("f"));
    h.settle();
    EXPECT_EQ(h.connections.choiceNames().size(), 7); // still the last presentation
    h.clock->advance(0.1);
    h.connections.setChoiceQuery(QStringLiteral("f."));
    h.clock->advance(0.1);
    h.settle();
    EXPECT_EQ(h.connections.choiceNames().size(), 7);
    h.clock->advance(0.06);
    h.settle();
    EXPECT_EQ(h.connections.choiceNames(),
              (QStringList{QStringLiteral("Choose a file"), QStringLiteral("a.txt"),
                           QStringLiteral("f.txt")}));
    h.connections.setChoiceQuery(QString());
    h.settle();
    EXPECT_EQ(h.connections.choiceNames().size(), 7);
}

TEST(ConnectionsController, ProjectChangesDeriveAgain) {
    ConnectionsHarness h;
    h.settle();
    h.model->setSelectedFile(h.record("f.txt"));
    h.settle();
    ASSERT_EQ(h.connections.related()->rowCount(), 0);
    const auto id = h.model->projects()->createSpace(QStringLiteral("Launch"));
    ASSERT_TRUE(id);
    const ProjectSpace space = h.model->projects()->spaces().back();
    h.model->projects()->addToSpace(
        std::vector<LibraryRecord>{h.record("f.txt"), h.record("c.txt")}, space);
    h.settle();
    ASSERT_EQ(h.connections.related()->rowCount(), 1);
    EXPECT_EQ(h.connections.related()->links().front().reason,
              QStringLiteral("Both linked to \u201CLaunch\u201D by you"));
}

// A folder that becomes unavailable while the library stays as it is: the picker empties at
// once and fills again right away, not at some unrelated later change.
TEST(ConnectionsController, AFolderGoingAwayWithoutALibraryChangeIsNotLeftEmpty) {
    ConnectionsHarness h;
    h.settle();
    ASSERT_TRUE(h.connections.hasFocus());
    std::vector<FolderGrant> roots = h.model->folders()->roots();
    roots.back().available = false;
    AppModelTestAccess::setRoots(*h.model, roots);
    EXPECT_FALSE(h.connections.hasFocus());
    EXPECT_EQ(h.connections.choiceNames(), QStringList{QStringLiteral("Choose a file")});
    h.settle();
    EXPECT_TRUE(h.connections.hasFocus());
    EXPECT_EQ(h.connections.choiceNames().size(), 7);
}

TEST(ConnectionsController, AnEmptyLibraryStartsNoDerivation) {
    ConnectionsHarness h(false);
    EXPECT_FALSE(h.connections.hasLibrary());
    EXPECT_EQ(h.executor->pending(), 0u);
    EXPECT_FALSE(h.connections.hasFocus());
}

// A presentation that cannot be made is said with its sentence rather than shown as a file without
// links; the next one that is made replaces the sentence.
TEST(ConnectionsController, AFailedPresentationShowsItsSentenceUntilOneIsMade) {
    ConnectionsHarness h;
    h.settle();
    ASSERT_TRUE(h.connections.hasFocus());
    ASSERT_TRUE(h.connections.errorText().isEmpty());
    const auto working = h.connections.presenting_;
    h.connections.presenting_ = [](auto&&...) -> ConnectionsPresentation {
        throw std::runtime_error("Index database: disk I/O error");
    };

    h.model->setSelectedFile(h.record("f.txt"));
    h.settle();
    EXPECT_EQ(h.connections.errorText(), QStringLiteral("Index database: disk I/O error"));

    h.connections.presenting_ = working;
    h.model->setSelectedFile(h.record("c.txt"));
    h.settle();
    EXPECT_TRUE(h.connections.errorText().isEmpty());
    EXPECT_EQ(h.connections.focusName(), QStringLiteral("c.txt"));
}

// A linked file sent to the Trash leaves the links as its receipt arrives, before the
// connections of the library without it are worked out: a review closing over its row never hands
// the keyboard back to a file that is gone.
TEST(ConnectionsController, ATrashedLinkLeavesBeforeTheConnectionsAreWorkedOutAgain) {
    test::TrashableDocs h;
    auto lists = std::make_shared<test::ManualExecutor>(); // the screen's work, held
    TestConnectionsController connections;
    connections.useServices({h.clock, lists});
    connections.setModel(h.model.get());
    test::settle(*lists);
    ASSERT_EQ(connections.related()->links().size(), 2u);
    const std::string trashed = connections.related()->links().front().file.path;
    const std::string kept = connections.related()->links().back().file.path;

    ASSERT_TRUE(h.trash(trashed));
    EXPECT_GT(lists->pending(), 0u); // the new library is not worked out yet
    ASSERT_EQ(connections.related()->links().size(), 1u);
    EXPECT_EQ(connections.related()->links().front().file.path, kept);
    EXPECT_EQ(connections.linksText(), QStringLiteral("1 visible link"));

    test::settle(*lists);
    ASSERT_EQ(connections.related()->links().size(), 1u);
    EXPECT_EQ(connections.related()->links().front().file.path, kept);
}

} // namespace
} // namespace tamrel
