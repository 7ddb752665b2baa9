/*
 * Runs the folder chooser as a user would, with $HOME pointed at a temporary folder. The
 * parameterised test presents a request through QuickFolderPicker, plays a list of steps on the
 * QML sheet and its FolderBrowser, then compares the single answer. A second test checks what
 * assistive technology is told while arrow keys move the mark, and a third uses FolderBrowser
 * without a window. ChooserHome is created before the picker or browser in each, so that home
 * already means the temporary folder.
 */
#include "integration/FolderBrowser.h"
#include "integration/QuickFolderPicker.h"
#include "kit/KitAccessibility.h"
#include "support/TempDir.h"
#include "view_support/AccessibleTree.h"
#include "view_support/ViewHost.h"

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

using Answer = std::optional<std::vector<std::string>>;

// A home with two visible folders and a hidden one, made the user's $HOME for the test.
struct ChooserHome {
    TempDir home;
    // Members are initialised before the constructor body runs, so this still reads the user's own
    // HOME.
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    ChooserHome() {
        // create_directories also makes missing parents. "Documents/Taxes" gives the cases a
        // folder two levels down to go up from.
        for (const char* name : {"Documents", "Desktop", ".cache", "Documents/Taxes"})
            std::filesystem::create_directories(home / name);
        ::setenv("HOME", home.path().c_str(), 1);
    }
    ~ChooserHome() { ::setenv("HOME", savedHome.c_str(), 1); }
};

// An empty string stands for home itself, which differs from no value: as start, it is a request
// that names home rather than none; as answer, it means home was chosen and not that the user
// cancelled.
struct ChooserCase {
    const char* name;
    std::optional<std::string> start; // below home; none: the request names no folder
    // "mark:X", "enter:X", "crumb:X" (X below home), "up", "down", "accept", "cancel", "escape"
    std::vector<const char*> steps;
    std::optional<std::string> answer; // below home; none: cancelled
};

class FolderChooserTest : public testing::TestWithParam<ChooserCase> {};

// The chooser answers with the folder it shows unless the user marks a subfolder, and opens at
// home when the request names no folder. The line under the list names that same folder.
TEST_P(FolderChooserTest, AnswersWithTheShownFolderUnlessAnotherIsMarked) {
    const ChooserCase& c = GetParam();
    ChooserHome fixture;
    ViewHost host(nullptr);
    QQuickWindow* window = host.show("import QtQuick\nWindow { width: 900; height: 700 }");
    ASSERT_NE(window, nullptr);
    QuickFolderPicker picker;
    // The function supplies the window for the sheet; a picker without this call answers each
    // request as cancelled.
    picker.attach(&host.harness.engine(),
                  QUrl(QStringLiteral("qrc:/Tamrel/views/FolderChooser.qml")),
                  [window]() -> QWindow* { return window; });
    std::vector<Answer> answers;
    FolderPicker::Request request{"Connect your personal files",
                                  "Connect once for your files and cleanup.", "Connect this folder",
                                  std::nullopt};
    // Without a start, initialPath keeps its nullopt, which is what the chooser must turn into
    // home.
    if (c.start)
        request.initialPath = c.start->empty() ? fixture.home.path() : fixture.home / *c.start;
    picker.present(request, [&](Answer answer) { answers.push_back(std::move(answer)); });

    // The sheet is deleted once answered. A QPointer then turns null, which the last check waits
    // for, where a raw pointer would dangle.
    const QPointer<QObject> sheet = host.find("folder-chooser");
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }));
    EXPECT_EQ(host.find("folder-chooser-title")->property("text").toString(),
              u"Connect your personal files");
    EXPECT_EQ(host.find("folder-chooser-message")->property("text").toString(),
              u"Connect once for your files and cleanup.");
    EXPECT_EQ(host.find("folder-chooser-accept")->property("text").toString(),
              u"Connect this folder");
    // Marking, entering and path bar steps call this object directly; the other steps go through
    // clicks and keys, so they also test the sheet's own handling.
    auto* browser = qobject_cast<FolderBrowser*>(host.find("folder-chooser-browser"));
    ASSERT_NE(browser, nullptr);
    const auto below = [&](const std::string& relative) {
        return relative.empty() ? fixture.home.path() : fixture.home / relative;
    };
    EXPECT_EQ(browser->folder().toStdString(), below(c.start.value_or("")))
        << "opens where asked, else at home";
    EXPECT_EQ(browser->marked(), QString()) << "nothing is chosen for the user";

    for (const std::string step : c.steps) {
        // "mark:Documents" gives "Documents", and "mark:" gives an empty string, which clears the
        // mark. In a step without a colon, npos + 1 wraps to 0, so the argument is the whole step,
        // which those branches ignore.
        const auto argument = QString::fromStdString(step.substr(step.find(':') + 1));
        if (step.starts_with("mark:"))
            browser->setMarked(argument);
        else if (step.starts_with("enter:"))
            browser->enter(argument);
        else if (step == "up")
            host.click("folder-chooser-up");
        else if (step.starts_with("crumb:"))
            browser->setFolder(QString::fromStdString(below(argument.toStdString())));
        else if (step == "accept") {
            // Read before the click, while the sheet is still there. An accept step needs a case
            // with an answer: without one, the text is compared with a folder named "?" and the
            // check fails.
            EXPECT_EQ(host.find("folder-chooser-chosen")->property("text").toString().toStdString(),
                      below(c.answer.value_or("?")))
                << "the line names another folder than the one chosen";
            host.click("folder-chooser-accept");
        } else if (step == "cancel")
            host.click("folder-chooser-cancel");
        else if (step == "escape")
            QTest::keyClick(window, Qt::Key_Escape);
        else if (step == "down")
            QTest::keyClick(window, Qt::Key_Down);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answers.empty(); }));
    // The wait ends at the first answer; this makes sure that no second one came with it.
    ASSERT_EQ(answers.size(), 1u);
    if (c.answer)
        EXPECT_EQ(answers[0], (std::vector<std::string>{below(*c.answer)}));
    else
        EXPECT_EQ(answers[0], std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // Deletions asked for with deleteLater can stay pending when events are processed outside
        // a running event loop, so they are delivered by name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return sheet.isNull();
    })) << "the sheet goes once answered";
}

// In "EnteredThenUp" the mark must not survive entering the folder, or accept would answer
// "Documents" instead of home. In "HiddenFoldersCannotBeMarked" the mark is refused, which leaves
// the shown folder as the answer. The arrow case goes down twice through "Desktop" and
// "Documents", so it ends on the second.
INSTANTIATE_TEST_SUITE_P(
    Choices, FolderChooserTest,
    testing::Values(
        ChooserCase{"ShownHome", "", {"accept"}, ""},
        ChooserCase{"HomeWhenNoneIsNamed", std::nullopt, {"accept"}, ""},
        ChooserCase{"MarkedSubfolder", "", {"mark:Documents", "accept"}, "Documents"},
        ChooserCase{"MarkClearedAgain", "", {"mark:Documents", "mark:", "accept"}, ""},
        ChooserCase{"EnteredSubfolder", "", {"enter:Documents", "accept"}, "Documents"},
        ChooserCase{"UpFromASubfolder", "Documents/Taxes", {"up", "accept"}, "Documents"},
        ChooserCase{"OpenedInASubfolder", "Documents", {"accept"}, "Documents"},
        ChooserCase{"ParentInThePathBar", "Documents/Taxes", {"crumb:", "accept"}, ""},
        ChooserCase{"EnteredThenUp", "", {"mark:Documents", "enter:Documents", "up", "accept"}, ""},
        ChooserCase{"HiddenFoldersCannotBeMarked", "", {"mark:.cache", "accept"}, ""},
        ChooserCase{"Cancelled", "", {"mark:Desktop", "cancel"}, std::nullopt},
        ChooserCase{"Escaped", "", {"escape"}, std::nullopt},
        ChooserCase{"MarkedWithTheArrowKeys", "", {"down", "down", "accept"}, "Documents"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// The folder list reads as a named list with the keyboard focus, and each arrow key says which
// folder it marked.
TEST(FolderChooserSpeechTest, TheListIsNamedAndArrowsAnnounceTheMarkedFolder) {
    AccessibilityRecorder accessibility;
    ChooserHome fixture;
    ViewHost host(nullptr);
    QQuickWindow* window = host.show("import QtQuick\nWindow { width: 900; height: 700 }");
    ASSERT_NE(window, nullptr);
    QuickFolderPicker picker;
    picker.attach(&host.harness.engine(),
                  QUrl(QStringLiteral("qrc:/Tamrel/views/FolderChooser.qml")),
                  [window]() -> QWindow* { return window; });
    picker.present({"Connect your personal files", "", "Connect this folder", std::nullopt},
                   [](Answer) {});
    QObject* sheet = host.find("folder-chooser");
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->property("opened").toBool(); }));
    auto* list = qobject_cast<QQuickItem*>(host.find("folder-chooser-list"));
    ASSERT_NE(list, nullptr);
    // Key presses go to the item with the focus, so the arrows below depend on this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasActiveFocus(); }));
    auto tree = accessibleTree(window);
    const AccessibleNode* node = nodeOf(tree, list);
    ASSERT_NE(node, nullptr) << "the list is not in the tree";
    EXPECT_EQ(node->role, QAccessible::List);
    EXPECT_EQ(node->name, QStringLiteral("Folders"));
    EXPECT_TRUE(node->state.focused);

    // QML singletons belong to one engine, so this has to come from the host's engine to be the
    // object that the sheet announces through.
    auto* kit = host.harness.engine().singletonInstance<KitAccessibility*>(
        qmlTypeId("Tamrel", 1, 0, "KitAccessibility"));
    ASSERT_NE(kit, nullptr);
    // The folders in name order: the first Down marks "Desktop", the second "Documents".
    for (const char* folder : {"Desktop", "Documents"}) {
        QQuickItem* announced = nullptr;
        // Connected around a single key press, so the item caught belongs to that key. The lambda
        // refers to a local of this loop turn and is disconnected before that local goes away.
        const auto connection = QObject::connect(kit, &KitAccessibility::announced,
                                                 [&](QQuickItem* item) { announced = item; });
        QTest::keyClick(window, Qt::Key_Down);
        QObject::disconnect(connection);
        ASSERT_NE(announced, nullptr) << folder;
        // Read again after each key, since the earlier tree describes the state before the mark
        // moved.
        tree = accessibleTree(window);
        node = nodeOf(tree, announced);
        ASSERT_NE(node, nullptr) << folder;
        EXPECT_EQ(node->role, QAccessible::ListItem);
        EXPECT_EQ(node->name, QString::fromLatin1(folder));
        EXPECT_TRUE(node->state.selected) << folder;
    }
}

TEST(FolderBrowserTest, ListsVisibleSubfoldersInNameOrderAndTheTrailDownToTheFolder) {
    ChooserHome fixture;
    FolderBrowser browser;
    EXPECT_EQ(browser.folder().toStdString(), fixture.home.path());
    // ".cache" is hidden and "Taxes" lies a level deeper, so neither is listed.
    EXPECT_EQ(browser.subfolders(), (QStringList{"Desktop", "Documents"}));
    const QStringList trail = browser.trail();
    EXPECT_EQ(trail.first(), u"/");
    EXPECT_EQ(trail.last().toStdString(), fixture.home.path());
    // moveMark returns the row it ends on. With two rows the calls give 0, 1 and 1 again, because
    // the mark stops at the end instead of wrapping round.
    EXPECT_EQ(browser.moveMark(1), 0) << "the first row when none is marked";
    EXPECT_EQ(browser.moveMark(1), 1);
    EXPECT_EQ(browser.moveMark(1), 1) << "stays on the last row";
    EXPECT_EQ(browser.chosenFolder().toStdString(), fixture.home / "Documents");
    browser.setFolder(QStringLiteral("relative/or/missing"));
    EXPECT_EQ(browser.folder().toStdString(), fixture.home.path()) << "a bad folder shows home";
    browser.setFolder(QStringLiteral("/"));
    EXPECT_TRUE(browser.atTop());
    // The root has no parent, so going up from there must leave the folder as it is.
    browser.goUp();
    EXPECT_EQ(browser.folder(), u"/");
}

} // namespace
} // namespace tamrel::test
