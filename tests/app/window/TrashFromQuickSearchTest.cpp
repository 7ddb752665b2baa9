// A file sent to the Trash from Quick Search's file menu: Quick Search closes and shows the file in
// the library, whose review sheet and outcome line are in the main window. After the review, the
// keyboard is in the library's list of files (on the file that now stands in the moved one's
// place, or on the file itself when the review is cancelled), never on the sidebar.

#include "support/ModelHarness.h"
#include "support/TrashHome.h"
#include "view_support/KeyboardFocus.h"
#include "view_support/MainWindowFixture.h"
#include "view_support/QmlHarness.h"
#include "window/AppShell.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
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

// How long a confirmed Trash may take to leave the list: its rescan reads the folder again.
constexpr int kQuickSearchTrashLimitMs = 90'000;

// The main window over a folder of three indexed notes, behind another active window (the Quick
// Search panel, which closes as it hands the file to the library).
struct QuickSearchTrash {
    ModelHarness models;
    TrashHome trashHome{models.home / "xdg"};
    AppModel* model = nullptr;
    QWindow panel;
    std::unique_ptr<AppShell> shell;
    QmlHarness harness;
    QQuickWindow* window = nullptr;

    explicit QuickSearchTrash(const char* keyboardBefore) {
        models.home.createFolder("xdg");
        models.connect({"Docs"});
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            models.home.createFile(std::string("Docs/") + name, "words");
        model = &models.open();
        model->folders()->rescan();
        models.settle();
        model->setSection(AppSection::overview);
        shell =
            std::make_unique<AppShell>(*model, AppShell::Hooks{.presentQuickSearch = {},
                                                               .configureShortcut = {},
                                                               .openMainWindow =
                                                                   [this] {
                                                                       window->show();
                                                                       window->raise();
                                                                       window->requestActivate();
                                                                   },
                                                               .lockVault = {}});
        window = showMainWindow(harness, model, shell.get());
        if (!window)
            return;
        window->resize(1400, 900);
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        if (keyboardBefore) {
            auto* control = qobject_cast<QQuickItem*>(find(keyboardBefore));
            EXPECT_NE(control, nullptr) << keyboardBefore;
            if (control)
                control->forceActiveFocus(Qt::TabFocusReason);
        }
        panel.resize(300, 200);
        panel.show();
        panel.requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&panel));
    }

    // What the Trash entry of Quick Search's file menu does for `path`: the match is shown in
    // the library, the panel closes, and its Trash is proposed for review.
    void trashFromQuickSearch(const QString& path, const QString& query) {
        std::optional<LibraryRecord> record;
        for (const LibraryRecord& file : *model->files())
            if (QString::fromStdString(file.path) == path)
                record = file;
        ASSERT_TRUE(record.has_value()) << path.toStdString();
        panel.hide();
        shell->showInLibrary(record, query);
        model->plans()->proposeTrash(std::vector<LibraryRecord>{*record});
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
    bool sheetOpen() const {
        QObject* sheet = find("action-review-sheet");
        return sheet && sheet->property("opened").toBool();
    }
};

struct Ending {
    const char* name;
    // The control that had the keyboard when the window went to the back; the sidebar's entry
    // when none.
    const char* keyboardBefore;
    const char* button;
    // The file the keyboard is on after the review, given the three files in the list's order.
    int fileAfter;
    bool moved;
    // The panel's text, which the library searches for as it shows the file.
    const char* query = "";
};

void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

class TrashFromQuickSearch : public testing::TestWithParam<Ending> {};

TEST_P(TrashFromQuickSearch, TheKeyboardGoesOnInTheLibrarysList) {
    const Ending& ending = GetParam();
    QuickSearchTrash w(ending.keyboardBefore);
    ASSERT_NE(w.window, nullptr);
    // The library lists the notes newest first: the middle one is b.txt.
    const QString docs = QString::fromStdString(w.models.home / "Docs");
    const QString files[] = {docs + "/c.txt", docs + "/b.txt", docs + "/a.txt"};
    for (int i = 0; i < 3; ++i)
        QFile(files[i]).setFileTime(QDateTime::currentDateTime().addSecs(-60 * (i + 1)),
                                    QFileDevice::FileModificationTime);
    w.model->folders()->rescan();
    w.models.settle();

    ASSERT_NO_FATAL_FAILURE(w.trashFromQuickSearch(files[1], QString::fromLatin1(ending.query)));
    ASSERT_TRUE(w.waitFor([&] { return w.sheetOpen(); })) << "no review opened";
    ASSERT_TRUE(w.waitFor([&] { return w.window->isActive(); }));
    QMetaObject::invokeMethod(w.find(ending.button), "clicked");
    ASSERT_TRUE(
        w.waitFor([&] { return !w.sheetOpen() && QFileInfo::exists(files[1]) != ending.moved; },
                  kQuickSearchTrashLimitMs))
        << "the review did not end";

    EXPECT_TRUE(w.waitFor([&] {
        return fileUnderKeyboard(w.window, KeyboardFile::currentRowOfList) ==
               files[ending.fileAfter];
    })) << "the keyboard is on "
        << focusName(w.window).toStdString() << ", file "
        << fileUnderKeyboard(w.window, KeyboardFile::currentRowOfList).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Endings, TrashFromQuickSearch,
    testing::Values(
        Ending{"Confirmed", nullptr, "confirm-file-action", 2, true},
        Ending{"Cancelled", nullptr, "cancel-file-action", 1, false},
        Ending{"ConfirmedAfterTheHeadersField", "global-search", "confirm-file-action", 2, true},
        Ending{"ConfirmedOverTheSearch", nullptr, "confirm-file-action", 2, true, "words"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tamrel::test
