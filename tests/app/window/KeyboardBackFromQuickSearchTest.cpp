// The main window comes forward again after Quick Search opened a file (Return in the panel): the
// keyboard is back on the row of the list it was on, also after a Trash of a linked file in
// Connections moved it to the row that took the file's place, never on the page's Focus file
// picker, whose arrows would change the focus file.

#include "support/ModelHarness.h"
#include "support/TrashHome.h"
#include "view_support/KeyboardFocus.h"
#include "view_support/MainWindowFixture.h"
#include "view_support/QmlHarness.h"
#include "window/AppShell.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tamrel::test {
namespace {

// How long a confirmed Trash may take to leave the links: its rescan reads the folder again.
constexpr int kTrashLimitMs = 90'000;

// The main window on Connections over a folder of four indexed notes, the focus file the first,
// the other three its links; a window in its place stands for the Quick Search panel.
struct ConnectionsWindow {
    ModelHarness models;
    TrashHome trashHome{models.home / "xdg"};
    AppModel* model = nullptr;
    QWindow panel;
    std::unique_ptr<AppShell> shell;
    QmlHarness harness;
    QQuickWindow* window = nullptr;

    ConnectionsWindow() {
        models.home.createFolder("xdg");
        models.connect({"Docs"});
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"})
            models.home.createFile(std::string("Docs/") + name, "crane rental");
        model = &models.open();
        model->folders()->rescan();
        models.settle();
        model->setSection(AppSection::graph);
        shell = std::make_unique<AppShell>(*model, AppShell::Hooks{});
        window = showMainWindow(harness, model, shell.get());
        if (!window)
            return;
        window->resize(1400, 900);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        panel.resize(300, 200);
    }

    bool waitFor(const std::function<bool()>& condition, int limitMs = 10000) {
        const QDeadlineTimer deadline(limitMs);
        for (;;) {
            models.settle();
            if (condition())
                return true;
            if (deadline.hasExpired())
                return false;
            QTest::qWait(5);
        }
    }
    QObject* find(const char* name) const {
        return QmlHarness::find(window, QString::fromLatin1(name));
    }
    // The link rows shown, in the page's order.
    QList<QQuickItem*> linkRows() const {
        QList<QQuickItem*> rows;
        collect(window->contentItem(), rows);
        return rows;
    }
    static void collect(QQuickItem* item, QList<QQuickItem*>& rows) {
        if (!item || !item->isVisible())
            return;
        if (item->objectName() == QStringLiteral("connections-link-row"))
            rows << item;
        for (QQuickItem* child : item->childItems())
            collect(child, rows);
    }
    QString keyboardPath() const { return fileUnderKeyboard(window, KeyboardFile::rowAroundFocus); }
    bool sheetOpen() const {
        QObject* sheet = find("action-review-sheet");
        return sheet && sheet->property("opened").toBool();
    }
    // Quick Search shows over the window and takes the keyboard, then opens a file and closes:
    // the window comes forward again.
    void openFromQuickSearch() {
        panel.show();
        panel.requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
        ASSERT_TRUE(waitFor([&] { return !window->isActive(); }));
        panel.hide();
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
};

struct Way {
    const char* name;
    // Whether a linked file goes to the Trash first, from the row the keyboard is on.
    bool trashFirst;
};

void PrintTo(const Way& way, std::ostream* out) {
    *out << way.name;
}

class KeyboardBackFromQuickSearch : public testing::TestWithParam<Way> {};

TEST_P(KeyboardBackFromQuickSearch, LandsOnTheRowItWasOn) {
    ConnectionsWindow w;
    ASSERT_NE(w.window, nullptr);
    QList<QQuickItem*> rows;
    ASSERT_TRUE(w.waitFor([&] {
        rows = w.linkRows();
        return rows.size() == 3;
    })) << "the links did not show";
    rows.at(1)->forceActiveFocus(Qt::TabFocusReason);
    QString expected = rows.at(1)->property("path").toString();
    ASSERT_EQ(w.keyboardPath(), expected);

    if (GetParam().trashFirst) {
        // What the row's menu does for its Trash entry: a review of the file, over the page.
        std::optional<LibraryRecord> record;
        for (const LibraryRecord& file : *w.model->files())
            if (QString::fromStdString(file.path) == expected)
                record = file;
        ASSERT_TRUE(record.has_value());
        w.model->plans()->proposeTrash(std::vector<LibraryRecord>{*record});
        ASSERT_TRUE(w.waitFor([&] { return w.sheetOpen(); })) << "no review opened";
        QMetaObject::invokeMethod(w.find("confirm-file-action"), "clicked");
        ASSERT_TRUE(w.waitFor(
            [&] {
                return !w.sheetOpen() && !QFileInfo::exists(expected) && w.linkRows().size() == 2;
            },
            kTrashLimitMs))
            << "the Trash did not end";
        // The row that took the trashed file's place has the keyboard.
        ASSERT_TRUE(w.waitFor([&] {
            rows = w.linkRows();
            return rows.size() == 2 && w.keyboardPath() == rows.at(1)->property("path");
        })) << "the keyboard is on "
            << focusName(w.window).toStdString();
        expected = rows.at(1)->property("path").toString();
    }

    ASSERT_NO_FATAL_FAILURE(w.openFromQuickSearch());
    EXPECT_TRUE(w.waitFor([&] { return w.keyboardPath() == expected; }))
        << "the keyboard is on " << focusName(w.window).toStdString() << ", file "
        << w.keyboardPath().toStdString();
    EXPECT_EQ(w.window->activeFocusItem() ? w.window->activeFocusItem()->objectName() : QString(),
              QStringLiteral("connections-link-row"));
}

INSTANTIATE_TEST_SUITE_P(Ways, KeyboardBackFromQuickSearch,
                         testing::Values(Way{"FromALinkedFile", false},
                                         Way{"AfterATrashOfALinkedFile", true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tamrel::test
