#pragma once

#include "scaffold/AppContext.h"
#include "support/AppModelTestAccess.h"
#include "support/ModelHarness.h"
#include "view_support/QmlHarness.h"
#include "window/AppShell.h"

#include <QQuickWindow>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace tamrel::test {

// Whether the window's sidebar (with its rows), header and first page came, and what the window
// makes once its first frame is out (the menus' commands, the review sheet, the error alert). They
// are made between the window's first frames, a slice at a time, each read from its file: with the
// QML compiled as it loads, under the sanitizers on a busy machine, that can take seconds.
inline bool waitForFirstPage(QQuickWindow* window) {
    QObject* page = window ? QmlHarness::find(window, QStringLiteral("section-page")) : nullptr;
    constexpr int kBuildLimitMs = 30000;
    return page && QTest::qWaitFor(
                       [window, page] {
                           return window->property("firstFrameShown").toBool() &&
                                  page->property("item").value<QObject*>() != nullptr &&
                                  QmlHarness::find(window, QStringLiteral("navigation-overview")) &&
                                  QmlHarness::find(window, QStringLiteral("header-bar"));
                       },
                       kBuildLimitMs);
}

// Main.qml over `model` and `shell`, asked to become active and waited for until shown with its
// first page; null when it does not load.
inline QQuickWindow* showMainWindow(QmlHarness& harness, AppModel* model, AppShell* shell) {
    AppContext::attach(harness.engine(), model);
    AppShell::attach(harness.engine(), shell);
    auto* window = qobject_cast<QQuickWindow*>(harness.create(QStringLiteral("window/Main.qml")));
    if (window) {
        window->requestActivate();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        EXPECT_TRUE(waitForFirstPage(window));
    }
    return window;
}

// The page the window shows for its section; none while it is being made.
inline QObject* loadedPage(QObject* window) {
    QObject* loader = QmlHarness::find(window, QStringLiteral("section-page"));
    return loader ? loader->property("item").value<QObject*>() : nullptr;
}

// The real main window over a model with fakes, shown on the offscreen platform, with a shell
// whose hooks count their calls.
struct MainWindowFixture {
    ModelHarness models;
    AppModel& model = models.open();
    int quickSearches = 0;
    int windowOpenings = 0;
    AppShell shell{model, AppShell::Hooks{
                              .presentQuickSearch = [this] { ++quickSearches; },
                              .configureShortcut = {},
                              .openMainWindow = [this] { ++windowOpenings; },
                              .lockVault = {},
                          }};
    QmlHarness harness;
    QQuickWindow* window = nullptr;

    MainWindowFixture() { window = showMainWindow(harness, &model, &shell); }
    // `prepare` runs on the model before the window is built (an error held at start, say).
    explicit MainWindowFixture(const std::function<void(AppModel&)>& prepare) {
        prepare(model);
        window = showMainWindow(harness, &model, &shell);
    }

    QObject* find(const char* name) const {
        return QmlHarness::find(window, QString::fromLatin1(name));
    }

    // Lets bindings, popups and deferred deletions settle.
    static void settleEvents() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
};

} // namespace tamrel::test

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
