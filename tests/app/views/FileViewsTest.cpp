/*
 * Loads the file row, the context menu and the details panel from their QML and checks them
 * through object names and properties. Most panel tests hand a made-up record straight to the
 * panel's controller and read the result back from the items. The sheet test needs a shown window
 * because it types real keys, and the text test needs a whole model because the text is read from
 * the index. Answers worked out off the GUI thread arrive later, so those tests wait for them
 * before they judge.
 */
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"
#include "view_support/BackgroundAnswers.h"
#include "view_support/QmlHarness.h"
#include "view_support/ScreenHost.h"
#include "view_support/ViewHost.h"
#include "views/FileDetailsController.h"

#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// Builds a record without touching the disk. The name is what follows the last slash; without a
// slash, rfind gives npos, adding one wraps to 0, and the whole path becomes the name. The kind is
// pdf whatever the extension, so /w/shopping.md is one as well.
LibraryRecord fileViewsRecord(const std::string& path, std::int64_t size = 0) {
    FileRecord file;
    file.path = path;
    file.name = path.substr(path.rfind('/') + 1);
    file.kind = FileKind::pdf;
    file.size = size;
    file.createdAt = 1700000000;
    file.modifiedAt = 1700000100;
    file.indexedAt = 1700000200;
    file.contentStatus = "Text extracted";
    return LibraryRecord::from(file);
}

// A missing item gives a marker text instead of a null access, so a failed comparison tells an
// absent item from an empty one.
QString textOf(QObject* root, const QString& name) {
    QObject* item = QmlHarness::find(root, name);
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

TEST(CompactFileRowTest, ShowsTheFolderUnderTheNameAndZeroSpelledOut) {
    QmlHarness harness;
    // No subtitle is given, so the row falls back to the last folder of the path, here Reports.
    // Setting a subtitle later replaces that folder.
    QObject* row = harness.create(
        "views/CompactFileRow.qml",
        {{"path", "/Volumes/Work/Reports/Plan.pdf"}, {"name", "Plan.pdf"}, {"size", 0}});
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(textOf(row, "compact-file-row-name"), "Plan.pdf");
    EXPECT_EQ(textOf(row, "compact-file-row-subtitle"), "Reports");
    EXPECT_EQ(textOf(row, "compact-file-row-size"), "Zero KB");
    row->setProperty("subtitle", "Shared by Ann");
    EXPECT_EQ(textOf(row, "compact-file-row-subtitle"), "Shared by Ann");
}

TEST(FileContextMenuTest, LoadsWithTheEntriesEveryFileHas) {
    QmlHarness harness;
    QObject* menu = harness.create("views/FileContextMenu.qml", {{"path", "/w/a.txt"}});
    ASSERT_NE(menu, nullptr);
    // The signal is raised by hand because nothing opens the menu in this test.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    for (const char* name : {"file-menu-open", "file-menu-reveal", "file-menu-inspect",
                             "file-menu-copyPath", "file-menu-reviewTrash"}) {
        QObject* item = QmlHarness::find(menu, name);
        ASSERT_NE(item, nullptr) << name;
        // A closed menu's items are not visible yet; an entry that is present has its label.
        EXPECT_FALSE(item->property("text").toString().isEmpty()) << name;
    }
    EXPECT_EQ(QmlHarness::find(menu, "file-menu-reveal")->property("text").toString(),
              "Show in Files");
    // These two entries exist in the menu, but with a bare path and no text to copy they carry no
    // label. An empty label is thus the sign of an entry that is not offered.
    for (const char* name : {"file-menu-copyText", "file-menu-copySelectedText"})
        EXPECT_TRUE(QmlHarness::find(menu, name)->property("text").toString().isEmpty()) << name;
}

// The members depend on their order: the harness creates the panel and the panel supplies the
// controller. If the QML fails to load, the controller is null as well, so a test needs to check
// only the controller before using either.
struct InspectorView {
    QmlHarness harness;
    QObject* root = harness.create("views/FileDetailsPanel.qml");
    FileDetailsController* controller =
        root ? root->property("controller").value<FileDetailsController*>() : nullptr;
};

TEST(FileDetailsPanelTest, ShowsTheFactsAndLeavesOutWhatTheFileDoesNotHave) {
    InspectorView view;
    ASSERT_NE(view.controller, nullptr);
    view.controller->setFile(fileViewsRecord("/w/Reports/Plan.pdf", 2048));
    EXPECT_EQ(textOf(view.root, "inspector-name"), "Plan.pdf");
    auto datum = [&](const char* name) {
        return QmlHarness::find(view.root, name)->property("value").toString();
    };
    // Facts the record lacks are treated in two ways: origin and source keep their rows with a
    // placeholder text, while the download date and the text section are hidden altogether.
    EXPECT_EQ(datum("datum-kind"), "Pdf");
    EXPECT_EQ(datum("datum-downloaded-from"), "Not saved with this file");
    EXPECT_EQ(datum("datum-source"), "Not available");
    EXPECT_EQ(datum("datum-status"), "Text extracted");
    EXPECT_FALSE(QmlHarness::find(view.root, "datum-downloaded-at")->property("visible").toBool());
    EXPECT_FALSE(
        QmlHarness::find(view.root, "inspector-text-section")->property("visible").toBool());
}

TEST(FileDetailsPanelTest, ThePreviewAppearsOnlyOnceTheFileIsKnownToBeLocal) {
    InspectorView view;
    ASSERT_NE(view.controller, nullptr);
    QObject* preview = QmlHarness::find(view.root, "inspector-preview");
    view.controller->setFile(fileViewsRecord("/no/such/folder/missing.pdf"));
    EXPECT_FALSE(preview->property("visible").toBool());
    // Without this wait the next two checks would pass merely because no answer had come yet.
    deliverBackgroundAnswers(); // the missing file's answer is in
    EXPECT_FALSE(view.controller->isLocal());
    EXPECT_FALSE(preview->property("visible").toBool());

    // The running test program is a file certain to exist on this machine, so its answer must be
    // yes.
    view.controller->setFile(
        fileViewsRecord(QCoreApplication::applicationFilePath().toStdString()));
    EXPECT_FALSE(view.controller->isLocal()) << "tested off the GUI thread, answered later";
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.controller->isLocal(); }, 3000));
    EXPECT_TRUE(preview->property("visible").toBool());
}

// The sheet starts with the current name, and its button is enabled only for a name that is
// neither empty nor equal to it. The comparison is exact: a single trailing space already makes
// another name.
TEST(FileDetailsPanelTest, TheRenameSheetNeedsAnotherName) {
    InspectorView view;
    ASSERT_NE(view.controller, nullptr);
    view.controller->setFile(fileViewsRecord("/w/Plan.pdf"));
    view.controller->startRename();
    EXPECT_TRUE(view.controller->renaming());
    EXPECT_EQ(view.controller->newName(), "Plan.pdf");
    QObject* review = QmlHarness::find(view.root, "rename-review");
    ASSERT_NE(review, nullptr);
    EXPECT_FALSE(review->property("enabled").toBool()) << "the unchanged name";
    view.controller->setNewName("");
    EXPECT_FALSE(review->property("enabled").toBool());
    view.controller->setNewName("Plan.pdf ");
    EXPECT_TRUE(review->property("enabled").toBool());
    view.controller->cancelRename();
    EXPECT_FALSE(view.controller->renaming());

    // Changing the file in the middle of a rename must end it and drop the typed name, or a name
    // meant for Plan.pdf could be applied to Other.pdf.
    view.controller->startRename();
    view.controller->setFile(fileViewsRecord("/w/Other.pdf"));
    EXPECT_FALSE(view.controller->renaming()) << "another file starts afresh";
    EXPECT_TRUE(view.controller->newName().isEmpty());
}

// The rename sheet as a file manager's: the name without its extension is selected, so typing
// replaces it, and Return asks for the plan.
TEST(FileDetailsPanelTest, TheRenameSheetSelectsTheBaseNameAndReturnSubmits) {
    ScreenHost host;
    QQuickItem* panel = host.load(QStringLiteral("views/FileDetailsPanel.qml"), QSizeF(600, 500));
    ASSERT_NE(panel, nullptr);
    auto* controller = panel->property("controller").value<FileDetailsController*>();
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(host.show(true));
    controller->setFile(fileViewsRecord("/w/shopping.md"));
    controller->startRename();
    QObject* sheet = host.find("rename-sheet");
    ASSERT_NE(sheet, nullptr);
    // The keys go to whatever has the focus in the window, so typing must wait until the sheet is
    // open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }));
    // With only the base name selected, the first letter replaces "shopping" and the rest follow
    // it, which leaves the extension: "list" plus ".md".
    for (const char letter : {'l', 'i', 's', 't'})
        QTest::keyClick(host.window.get(), letter);
    EXPECT_EQ(controller->newName(), QStringLiteral("list.md"));
    QTest::keyClick(host.window.get(), Qt::Key_Return);
    EXPECT_FALSE(controller->renaming()) << "Return did not ask for the plan";

    // An unchanged name is not submitted: the sheet stays open.
    controller->startRename();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }));
    QTest::keyClick(host.window.get(), Qt::Key_Return);
    EXPECT_TRUE(controller->renaming());
}

// The panel over a real model: the file's text comes from the index, read off the GUI thread.
class FileDetailsTextLengthTest : public testing::TestWithParam<int> {};

// The two lengths sit on either side of the limit: 6000 characters are shown whole without a note,
// and 6001 are cut to 6000 with the note visible.
TEST_P(FileDetailsTextLengthTest, ShowsAtMostSixThousandCharactersAndSaysSoWhenCut) {
    const int length = GetParam();
    ModelHarness h;
    const std::string docs = h.connect({"Docs"}).front();
    h.open();
    // Two-byte characters: the limit counts characters, not bytes.
    std::string content;
    // Each character takes two bytes in UTF-8 but one unit in a QString, so 6000 of them make
    // 12000 bytes. A limit counted in bytes would show only half of them and fail here.
    for (int i = 0; i < length; ++i)
        content += "\u00e9";
    const FileRecord file = tamrel::test::record(docs, "Long.txt", 1, content);
    // The record goes straight into the store, behind the model's back, so the refresh and the
    // settling after it are needed before the model can show it.
    AppModelTestAccess::store(*h.model)->upsert(file);
    h.model->refresh();
    h.settle();
    ViewHost host(h.model.get());
    QQuickWindow* window = host.show(R"(
import QtQuick
import Tamrel
import Tamrel.views
Window { width: 320; height: 800; FileDetailsPanel { anchors.fill: parent } }
)");
    ASSERT_NE(window, nullptr);
    h.model->setSelectedFile(file);
    QObject* text = host.find("inspector-text");
    ASSERT_NE(text, nullptr);
    // The text is read off the GUI thread, so each turn of the wait lets the model settle before
    // it looks again.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            h.settle();
            return !text->property("text").toString().isEmpty();
        },
        3000));
    EXPECT_EQ(text->property("text").toString().size(), std::min(length, 6000));
    EXPECT_EQ(host.find("inspector-text-note")->property("visible").toBool(), length > 6000);
    EXPECT_TRUE(host.find("inspector-text-section")->property("visible").toBool());
}

INSTANTIATE_TEST_SUITE_P(Lengths, FileDetailsTextLengthTest, testing::Values(6000, 6001));

} // namespace
} // namespace tamrel::test
