// A file Quick Search shows in the library takes the keyboard there once the library lists it,
// however long its rows take to come: a large library or a busy machine lists it seconds after
// the section changed. Until then the keyboard stays where the window put it.

#include "scaffold/TaskServices.h"
#include "support/ModelHarness.h"
#include "view_support/KeyboardFocus.h"
#include "view_support/MainWindowFixture.h"
#include "view_support/QmlHarness.h"
#include "window/AppShell.h"

#include <QDeadlineTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tamrel::test {
namespace {

// Longer than any fixed patience the window might have for the list: the rows come after it.
constexpr int kRowsLateMs = 3500;

// The main window over a connected folder of notes, behind another active window (the Quick Search
// panel, which closes as it hands the file to the library). The window's background work runs
// only when the test settles it: the library lists its rows then.
struct LateListing {
    ModelHarness models;
    AppModel* model = nullptr;
    QWindow panel;
    std::unique_ptr<AppShell> shell;
    QmlHarness harness;
    QQuickWindow* window = nullptr;

    explicit LateListing(AppSection before) {
        models.connect({"Docs"});
        for (const char* name : {"a.txt", "b.txt", "shown.txt"})
            models.home.createFile(std::string("Docs/") + name, "words");
        model = &models.open();
        model->folders()->rescan();
        models.settle();
        model->setSection(before);
        TaskServices::attach(harness.engine(), {models.clock, models.executor});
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
        panel.resize(300, 200);
        panel.show();
        panel.requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&panel));
    }

    std::optional<LibraryRecord> record(const QString& path) const {
        for (const LibraryRecord& file : *model->files())
            if (QString::fromStdString(file.path) == path)
                return file;
        return std::nullopt;
    }
    // Lets the window's events run for `ms` with its background work held back.
    void runEventsFor(int ms) {
        const QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired())
            QTest::qWait(5);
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
};

struct LateRows {
    const char* name;
    // The section the window shows as it goes to the back.
    AppSection before;
};

void PrintTo(const LateRows& rows, std::ostream* out) {
    *out << rows.name;
}

class ShownFileListedLate : public testing::TestWithParam<LateRows> {};

TEST_P(ShownFileListedLate, TheKeyboardLandsOnTheFileOnceItIsListed) {
    LateListing w(GetParam().before);
    ASSERT_NE(w.window, nullptr);
    const QString shownPath = QString::fromStdString(w.models.home / "Docs/shown.txt");
    const std::optional<LibraryRecord> shown = w.record(shownPath);
    ASSERT_TRUE(shown.has_value());

    w.panel.hide();
    w.shell->showInLibrary(shown, QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.window->isActive(); }));
    w.runEventsFor(kRowsLateMs);
    ASSERT_EQ(fileUnderKeyboard(w.window, KeyboardFile::currentRowOfList), QString())
        << "the list had its rows before they came";

    EXPECT_TRUE(w.waitFor([&] {
        return fileUnderKeyboard(w.window, KeyboardFile::currentRowOfList) == shownPath;
    })) << "the keyboard is on "
        << focusName(w.window).toStdString() << ", file "
        << fileUnderKeyboard(w.window, KeyboardFile::currentRowOfList).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sections, ShownFileListedLate,
                         testing::Values(LateRows{"FromHome", AppSection::overview},
                                         LateRows{"FromTheTimeline", AppSection::timeline}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tamrel::test
