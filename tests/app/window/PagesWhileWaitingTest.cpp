// A launch that waits for the data folder another Tamrel holds: every page says why in the same
// words, none says what an empty or broken library would ("Make yourself at home", "The vault
// could not be opened… Quit and reopen"), and nothing takes input it could not keep. Once the
// data folder is this Tamrel's, the pages are as at any start, the one shown included.

#include "support/ModelHarness.h"
#include "view_support/MainWindowFixture.h"
#include "view_support/QmlHarness.h"
#include "view_support/RuntimeOptions.h"
#include "window/TamrelRuntime.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QQuickItem>
#include <QStringList>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace tamrel::test {
namespace {

// The texts of the page's items that show now.
QStringList shownTexts(QQuickItem* item) {
    QStringList texts;
    if (!item || !item->isVisible())
        return texts;
    const QString text = item->property("text").toString();
    if (!text.isEmpty())
        texts << text;
    for (QQuickItem* child : item->childItems())
        texts << shownTexts(child);
    return texts;
}

bool says(const QStringList& texts, const QString& words) {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const QString& text) { return text.contains(words); });
}

// One page: what it says of a library it has not opened, and its inputs that would write the
// data folder.
struct WaitingPage {
    AppSection section;
    const char* name;
    std::vector<const char*> inputs;
};

const std::vector<WaitingPage>& waitingPages() {
    static const std::vector<WaitingPage> pages = {
        {AppSection::overview, "Home", {"choose-first-folder"}},
        {AppSection::files, "Library", {"select-multiple-files"}},
        {AppSection::downloads, "Downloads", {}},
        {AppSection::timeline, "Timeline", {}},
        {AppSection::duplicates, "Duplicates", {}},
        {AppSection::storage, "Clean up", {"cleanup-scan-mac", "cleanup-choose-folder"}},
        {AppSection::activity, "Activity", {"agent-instruction"}},
        {AppSection::spaces, "Project spaces", {"project-new", "project-create-first"}},
        {AppSection::settings, "Settings", {"settings-shortcut"}},
        {AppSection::privacy, "Privacy", {"privacy-add-folder", "privacy-reset"}},
        {AppSection::vault, "Vault", {"vault-password"}},
        {AppSection::search, "Evidence search", {}},
        {AppSection::graph, "Connections", {}},
    };
    return pages;
}

// The menus' commands that change the library or its indexing.
constexpr const char* kLibraryCommands[] = {"connect-computer", "add-folder", "refresh-index",
                                            "pause-indexing"};

// What a page says when the library it shows is closed or empty for another reason.
const QStringList& contradictions() {
    static const QStringList words = {
        QStringLiteral("Your library is unavailable"),
        QStringLiteral("Make yourself at home"),
        QStringLiteral("Connect a folder once"),
        QStringLiteral("The vault could not be opened"),
        QStringLiteral("Quit and reopen Tamrel"),
        QStringLiteral("A clean activity history"),
        QStringLiteral("No folders connected"),
        QStringLiteral("See what is taking up space"),
        QStringLiteral("Make room for your next idea"),
        QStringLiteral("Good questions start with a detail"),
        QStringLiteral("Connect your computer once"),
    };
    return words;
}

class PagesWhileWaiting : public ::testing::Test {
protected:
    void SetUp() override {
        QGuiApplication::setWindowIcon(QIcon());
        TamrelRuntime::Options options = runtimeOptions(h);
        options.model.refusal = refusal.toStdString();
        runtime = std::make_unique<TamrelRuntime>(std::move(options));
        ASSERT_TRUE(runtime->openMainWindow());
        window = runtime->mainWindow();
        ASSERT_TRUE(waitForFirstPage(window));
    }
    void TearDown() override {
        runtime.reset();
        h.settle();
        QGuiApplication::setQuitOnLastWindowClosed(true);
        QGuiApplication::setWindowIcon(QIcon());
    }

    QQuickItem* page() const { return qobject_cast<QQuickItem*>(loadedPage(window)); }

    // Shows `section` and waits until its page is made and `ready` holds of what it shows.
    template <typename Ready> QStringList show(AppSection section, Ready ready) {
        runtime->model().setSection(section);
        QStringList texts;
        // What the page shows is checked by the caller, whether or not it came.
        [[maybe_unused]] const bool came = QTest::qWaitFor(
            [&] {
                h.settle();
                texts = shownTexts(page());
                return page() && page()->property("objectName").toString() != previousPage_ &&
                       ready(texts);
            },
            30'000);
        previousPage_ = page() ? page()->objectName() : QString();
        return texts;
    }

    // Whether the item named `name` in the window, outside its page, takes input now.
    bool windowTakesInput(const char* name) const {
        auto* item = qobject_cast<QQuickItem*>(QmlHarness::find(window, QString::fromUtf8(name)));
        return item && item->isVisible() && item->isEnabled();
    }
    // Whether the window's menu command named `name` can be chosen now, once the menus are made.
    bool commandEnabled(const char* name) const {
        QObject* command = nullptr;
        [[maybe_unused]] const bool made = QTest::qWaitFor([&] {
            command = QmlHarness::find(window, QString::fromUtf8(name));
            return command != nullptr;
        });
        return command && command->property("enabled").toBool();
    }
    // Whether the item named `name` on the page shown takes input now.
    bool takesInput(const char* name) const {
        auto* item = qobject_cast<QQuickItem*>(QmlHarness::find(page(), QString::fromUtf8(name)));
        return item && item->isVisible() && item->isEnabled();
    }

    ModelHarness h;
    const QString refusal =
        QStringLiteral(
            "Another Tamrel still holds the data folder %1 and does not answer, so this one opens "
            "its library there once the other Tamrel has quit.")
            .arg(QString::fromStdString(h.dataDirectory));
    std::unique_ptr<TamrelRuntime> runtime;
    QQuickWindow* window = nullptr;
    QString previousPage_;
};

TEST_F(PagesWhileWaiting, EveryPageSaysWhyAndTakesNoInputItCouldNotKeep) {
    for (const WaitingPage& waiting : waitingPages()) {
        SCOPED_TRACE(waiting.name);
        const QStringList texts =
            show(waiting.section, [&](const QStringList& shown) { return says(shown, refusal); });
        EXPECT_TRUE(says(texts, refusal)) << texts.join(" | ").toStdString();
        for (const QString& contradiction : contradictions())
            EXPECT_FALSE(says(texts, contradiction)) << contradiction.toStdString();
        for (const char* input : waiting.inputs)
            EXPECT_FALSE(takesInput(input)) << input;
    }
    // The window's own ways to connect a folder.
    for (const char* input : {"connect-mac-header", "sidebar-connect-folder"})
        EXPECT_FALSE(windowTakesInput(input)) << input;
    // The menus' commands that change the library, and its indexing by any way in.
    for (const char* command : kLibraryCommands)
        EXPECT_FALSE(commandEnabled(command)) << command;
    runtime->model().folders()->pauseIndexing();
    h.settle();
    EXPECT_FALSE(runtime->model().folders()->isPaused());
    EXPECT_FALSE(runtime->model().isLoaded());
}

TEST_F(PagesWhileWaiting, PagesReturnToNormalOnceTheDataFolderIsTaken) {
    // The page shown as the data folder comes free changes where it stands.
    QStringList texts =
        show(AppSection::settings, [&](const QStringList& shown) { return says(shown, refusal); });
    ASSERT_TRUE(says(texts, refusal));
    ASSERT_FALSE(takesInput("settings-shortcut"));
    runtime->takeDataFolder();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            h.settle();
            return runtime->model().isLoaded() && takesInput("settings-shortcut") &&
                   !says(shownTexts(page()), refusal);
        },
        30'000));

    for (const WaitingPage& waiting : waitingPages()) {
        SCOPED_TRACE(waiting.name);
        texts = show(waiting.section, [&](const QStringList& shown) {
            return !shown.isEmpty() &&
                   std::all_of(waiting.inputs.begin(), waiting.inputs.end(),
                               [&](const char* input) { return takesInput(input); });
        });
        EXPECT_FALSE(says(texts, refusal)) << texts.join(" | ").toStdString();
        for (const char* input : waiting.inputs)
            EXPECT_TRUE(takesInput(input)) << input;
    }
    for (const char* input : {"connect-mac-header", "sidebar-connect-folder"})
        EXPECT_TRUE(windowTakesInput(input)) << input;
    for (const char* command : kLibraryCommands)
        EXPECT_TRUE(commandEnabled(command)) << command;
}

} // namespace
} // namespace tamrel::test
