/*
 * Works the vault's chooser sheet with clicks and keys in both of its uses: picking files to
 * encrypt, and picking the folder that receives a decrypted copy. An export needs an item in the
 * vault, so those tests first open the chooser for adding, answer it directly through
 * answerImport(), and then click the item's export button, which opens the chooser again. settle()
 * waits for a condition on the screen and idle() for the vault's work, and results are read after
 * both. What counts in the end is the file on disk or the item in the vault, not just the sheet's
 * texts.
 */
#include "integration/FolderBrowser.h"
#include "screens/vault/VaultRules.h"
#include "screens/vault/VaultScreenFixture.h"
#include "vault/VaultError.h"

#include <QQuickItem>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

// Where a decrypted copy goes, as the user leads the export chooser there.
struct ExportCase {
    // Becomes the test's name, so it holds letters and digits without spaces.
    const char* name;
    // "click:X", "double:X" (X a row's name), "down", "return", "up", "newfolder:X", in order.
    std::vector<const char*> steps;
    // Names the marked folder, as in "Export to “Documents”", or reads "Export here" when nothing
    // is marked and the copy goes into the shown folder.
    const char* button;      // the accept button's text after the steps
    std::string destination; // the folder the copy lands in, below the chooser's home
};

class VaultExportChooserTest : public testing::TestWithParam<ExportCase> {};

// The copy goes where the chooser says: into the marked folder, else into the shown one. Nothing
// is marked when it opens, a click marks and never opens, and a double click opens one folder.
TEST_P(VaultExportChooserTest, TheCopyGoesWhereTheButtonSays) {
    const ExportCase& c = GetParam();
    VaultView view;
    ScreenHost& host = view.host;
    // Documents holds a folder that holds another, so a double click that opened two levels would
    // end in Documents/Taxes and be noticed.
    for (const char* folder : {"Desktop", "Documents/Taxes/2025"})
        std::filesystem::create_directories(view.onDesk(folder));
    view.createUnlocked();
    view.vault->chooseFiles();
    ASSERT_TRUE(view.settle([&] { return view.chooserOpen(); }));
    // Answering with the panel's token puts notes.txt into the vault without using the chooser's
    // rows, which are what the export part goes on to test.
    view.vault->answerImport(view.vault->panelToken(),
                             {QString::fromStdString(view.file("notes.txt", "secret"))});
    ASSERT_TRUE(view.idle());
    // An assertion, because front() on an empty list below would be undefined.
    ASSERT_EQ(view.vault->itemCount(), 1);

    // The button's identifier is built from the item's id, so it is known only after the import.
    // The temporary behind constData() lives until the whole call ends.
    host.click(vaultExportIdentifier(view.vault->items().front().id).toUtf8().constData());
    ASSERT_TRUE(view.settle([&] { return view.chooserOpen(); }));
    EXPECT_EQ(host.text("vault-chooser-accept"), QStringLiteral("Export here"));
    auto* browser = qobject_cast<FolderBrowser*>(host.find("vault-chooser-browser"));
    ASSERT_NE(browser, nullptr);
    // The steps start from the chooser's home with nothing marked, so each case can be read from
    // that state.
    EXPECT_EQ(browser->folder().toStdString(), view.onDesk(""));

    for (const std::string step : c.steps) {
        // "click:Documents" gives "Documents". Without a colon find() returns npos, adding 1 wraps
        // to 0, and the argument is the whole word, which the "down", "return" and "up" branches
        // do not use.
        const std::string argument = step.substr(step.find(':') + 1);
        const std::string entry = "vault-chooser-entry-" + argument;
        if (step.starts_with("click:")) {
            host.click(entry.c_str());
        } else if (step.starts_with("double:")) {
            QQuickItem* row = host.item(entry.c_str());
            ASSERT_NE(row, nullptr) << entry;
            // The double click is sent to the row's centre, mapped from the row's own coordinates
            // to the scene, because the row's position in the window depends on the layout.
            QTest::mouseDClick(
                host.window.get(), Qt::LeftButton, Qt::NoModifier,
                row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
        } else if (step == "down") {
            host.key(Qt::Key_Down);
        } else if (step == "return") {
            host.key(Qt::Key_Return);
        } else if (step == "up") {
            host.click("vault-chooser-up");
        } else if (step.starts_with("newfolder:")) {
            host.click("vault-chooser-new-folder");
            // The name field appears after the click, so it is waited for. It must also have the
            // focus, so that a user can type at once.
            ASSERT_TRUE(view.settle([&] { return host.shows("vault-chooser-new-folder-name"); }));
            EXPECT_EQ(host.focusName(), QStringLiteral("vault-chooser-new-folder-name"));
            view.setText("vault-chooser-new-folder-name", QString::fromStdString(argument));
            host.click("vault-chooser-create-folder");
            // The folder is expected on disk as soon as the click returns, with no settle()
            // between. The accept button's text after the loop then shows that it was marked too.
            ASSERT_TRUE(std::filesystem::is_directory(view.onDesk(argument)));
        }
    }
    // The button, the destination line and the place where the file lands must agree. The first
    // two are read before accepting, while the sheet is still open.
    EXPECT_EQ(host.text("vault-chooser-accept"), QString::fromUtf8(c.button));
    EXPECT_EQ(host.text("vault-chooser-destination").toStdString(),
              "Saves into " + view.onDesk(c.destination))
        << "the line names another folder than the one the copy goes into";
    host.click("vault-chooser-accept");
    // The sheet closing and the vault finishing are waited for separately; the error message and
    // the file are checked after both.
    ASSERT_TRUE(view.settle([&] { return !view.chooserOpen(); }));
    ASSERT_TRUE(view.idle());
    EXPECT_EQ(view.vault->errorMessage(), QString());
    EXPECT_TRUE(std::filesystem::exists(view.onDesk(c.destination) + "/notes.txt"))
        << "the copy is not in " << c.destination;
}

// The home lists Desktop, then Documents. In ReturnOpensTheMarkedFolder two downs mark Documents,
// Return opens it with no mark, and the last down marks Taxes, so the copy lands in
// Documents/Taxes. In UpFromAMarkInAnOpenedFolder the mark on Taxes is dropped on the way up and
// Documents is not marked in its place, so the copy lands in the home.
INSTANTIATE_TEST_SUITE_P(
    Destinations, VaultExportChooserTest,
    testing::Values(
        ExportCase{"TheShownFolder", {}, "Export here", ""},
        ExportCase{
            "AClickMarks", {"click:Documents"}, "Export to \u201cDocuments\u201d", "Documents"},
        ExportCase{
            "ASecondClickClearsTheMark", {"click:Documents", "click:Documents"}, "Export here", ""},
        ExportCase{"ADoubleClickOpensOneFolder", {"double:Documents"}, "Export here", "Documents"},
        ExportCase{"ReturnWithNothingMarkedStays", {"return"}, "Export here", ""},
        ExportCase{"UpAfterOpeningAFolder", {"double:Documents", "up"}, "Export here", ""},
        ExportCase{
            "UpFromAMarkInAnOpenedFolder", {"double:Documents", "down", "up"}, "Export here", ""},
        ExportCase{"ArrowsMarkFromTheTop", {"down"}, "Export to \u201cDesktop\u201d", "Desktop"},
        ExportCase{"ReturnOpensTheMarkedFolder",
                   {"down", "down", "return", "down"},
                   "Export to \u201cTaxes\u201d",
                   "Documents/Taxes"},
        ExportCase{"ANewFolderIsMarked",
                   {"newfolder:Exports"},
                   "Export to \u201cExports\u201d",
                   "Exports"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Each opening lists the folder as it is now; New Folder says why it cannot make a folder.
// A second export onto a name already there is refused in the chooser, which stays open with the
// refusal in it (the page shows no error); a finished export says which folder holds the copy.
TEST(VaultChooserTest, ASecondExportOntoTheSameNameIsRefusedInTheChooser) {
    VaultView view;
    ScreenHost& host = view.host;
    view.createUnlocked();
    view.vault->chooseFiles();
    ASSERT_TRUE(view.settle([&] { return view.chooserOpen(); }));
    view.vault->answerImport(view.vault->panelToken(),
                             {QString::fromStdString(view.file("notes.txt", "secret"))});
    ASSERT_TRUE(view.idle());
    // Kept as a string because the same item is exported twice.
    const std::string exportButton =
        vaultExportIdentifier(view.vault->items().front().id).toStdString();

    host.click(exportButton.c_str());
    ASSERT_TRUE(view.settle([&] { return view.chooserOpen(); }));
    // Accepted with nothing marked, so the copy goes into the chooser's home under the name the
    // chooser proposes, notes.txt.
    host.click("vault-chooser-accept");
    ASSERT_TRUE(view.settle([&] { return !view.chooserOpen(); }));
    ASSERT_TRUE(view.idle());
    EXPECT_EQ(host.text("vault-notice-text").toStdString(),
              "Decrypted copy exported. It is readable outside the vault.\nSaved in " +
                  view.onDesk(""));

    host.click(exportButton.c_str());
    ASSERT_TRUE(view.settle([&] { return view.chooserOpen(); }));
    // Checked before accepting, so the refusal seen below must come from this attempt.
    EXPECT_FALSE(host.shows("vault-chooser-export-error"));
    host.click("vault-chooser-accept");
    ASSERT_TRUE(view.idle());
    // This attempt is not meant to close the sheet, so the wait is for the refusal to appear
    // instead.
    ASSERT_TRUE(view.settle([&] { return host.shows("vault-chooser-export-error"); }));
    EXPECT_TRUE(view.chooserOpen());
    // The expected text is taken from VaultError itself, so rewording the message there does not
    // break this test.
    EXPECT_EQ(host.text("vault-chooser-export-error"),
              QString::fromUtf8(VaultError(VaultError::Kind::destinationExists).what()));
    EXPECT_FALSE(host.shows("vault-error-text"));
    // The copy from the first export still reads as it did.
    EXPECT_EQ(view.models.home.read("desk/notes.txt"), "secret");

    // Another name in the same chooser goes through.
    view.setText("vault-export-filename", QStringLiteral("notes copy.txt"));
    host.click("vault-chooser-accept");
    ASSERT_TRUE(view.settle([&] { return !view.chooserOpen(); }));
    ASSERT_TRUE(view.idle());
    EXPECT_EQ(view.models.home.read("desk/notes copy.txt"), "secret");
}

TEST(VaultChooserTest, EachOpeningReadsTheFolderAgainAndNewFolderExplainsRefusals) {
    VaultView view;
    ScreenHost& host = view.host;
    std::filesystem::create_directories(view.onDesk("Documents"));
    view.createUnlocked();
    view.vault->chooseFiles();
    ASSERT_TRUE(view.settle([&] { return view.chooserOpen(); }));
    EXPECT_TRUE(host.shows("vault-chooser-entry-Documents"));
    // New Folder belongs to exporting; the same sheet offers it further down, once an item is
    // being exported.
    EXPECT_FALSE(host.shows("vault-chooser-new-folder")) << "files are added, not folders made";
    host.click("vault-chooser-cancel");
    ASSERT_TRUE(view.settle([&] { return !view.chooserOpen(); }));

    // Made while the chooser is closed, so a listing kept from the first opening would lack both
    // entries.
    std::filesystem::create_directories(view.onDesk("Later"));
    view.models.home.createFile("desk/later.txt", "l");
    view.vault->chooseFiles();
    ASSERT_TRUE(view.settle([&] { return view.chooserOpen(); }));
    // The wait covers the listing being read again; later.txt belongs to the same listing and
    // needs no wait of its own.
    EXPECT_TRUE(view.settle([&] { return host.shows("vault-chooser-entry-Later"); }));
    EXPECT_TRUE(host.shows("vault-chooser-entry-later.txt"));
    host.click("vault-chooser-cancel");
    ASSERT_TRUE(view.settle([&] { return !view.chooserOpen(); }));

    view.vault->chooseFiles();
    ASSERT_TRUE(view.settle([&] { return view.chooserOpen(); }));
    // The vault has been empty until now, so later.txt becomes its first item and front() below is
    // that file.
    view.vault->answerImport(view.vault->panelToken(),
                             {QString::fromStdString(view.onDesk("later.txt"))});
    ASSERT_TRUE(view.idle());
    host.click(vaultExportIdentifier(view.vault->items().front().id).toUtf8().constData());
    ASSERT_TRUE(view.settle([&] { return view.chooserOpen(); }));
    host.click("vault-chooser-new-folder");
    ASSERT_TRUE(view.settle([&] { return host.shows("vault-chooser-new-folder-name"); }));
    // Documents has been there since the start, so this name is already taken.
    view.setText("vault-chooser-new-folder-name", QStringLiteral("Documents"));
    host.click("vault-chooser-create-folder");
    EXPECT_TRUE(host.shows("vault-chooser-folder-error"));
    EXPECT_EQ(host.text("vault-chooser-folder-error"),
              QStringLiteral("Something named \u201cDocuments\u201d is already here. Choose "
                             "another name."));
    // A refused name marks nothing. A folder that had been made would be marked, and the button
    // would name it.
    EXPECT_EQ(host.text("vault-chooser-accept"), QStringLiteral("Export here"));
}

// Choosing files to add: a click on a folder marks it and a double click opens it, one level;
// a click ticks a file, and the ticks are what is encrypted.
TEST(VaultChooserTest, AddingFilesOpensFoldersOnDoubleClickAndTicksFilesOnClick) {
    VaultView view;
    ScreenHost& host = view.host;
    // Taxes lies inside Documents so that opening one level too many would show in the browser's
    // folder.
    std::filesystem::create_directories(view.onDesk("Documents/Taxes"));
    view.models.home.createFile("desk/Documents/one.txt", "1");
    view.models.home.createFile("desk/Documents/two.txt", "2");
    view.createUnlocked();
    view.vault->chooseFiles();
    ASSERT_TRUE(view.settle([&] { return view.chooserOpen(); }));
    auto* browser = qobject_cast<FolderBrowser*>(host.find("vault-chooser-browser"));
    ASSERT_NE(browser, nullptr);

    host.click("vault-chooser-entry-Documents");
    EXPECT_EQ(browser->folder().toStdString(), view.onDesk("")) << "a click opened the folder";
    QQuickItem* row = host.item("vault-chooser-entry-Documents");
    ASSERT_NE(row, nullptr);
    QTest::mouseDClick(host.window.get(), Qt::LeftButton, Qt::NoModifier,
                       row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    // An assertion, because the rows clicked from here on exist only inside Documents.
    ASSERT_EQ(browser->folder().toStdString(), view.onDesk("Documents"));
    // The earlier click marked a folder, and a marked folder is not something to encrypt: the
    // button stays disabled until a file is ticked.
    EXPECT_FALSE(view.enabled("vault-chooser-accept"));
    host.click("vault-chooser-entry-two.txt");
    EXPECT_TRUE(view.enabled("vault-chooser-accept"));
    EXPECT_EQ(host.text("vault-chooser-accept"), QStringLiteral("Encrypt copies"));
    host.click("vault-chooser-accept");
    ASSERT_TRUE(view.settle([&] { return !view.chooserOpen(); }));
    ASSERT_TRUE(view.idle());
    // one.txt lies beside two.txt and was not ticked, so a single item shows that the folder's
    // other files stayed out.
    ASSERT_EQ(view.vault->itemCount(), 1);
    EXPECT_EQ(view.vault->items().front().name, "two.txt");
}

} // namespace
} // namespace tamrel::test
