#pragma once

#include "scaffold/AppContext.h"
#include "screens/library/LibraryController.h"
#include "support/ModelHarness.h"
#include "support/TrashHome.h"
#include "view_support/KeyboardFocus.h"
#include "view_support/MainWindowFixture.h"
#include "view_support/QmlHarness.h"
#include "window/AppShell.h"

#include <QAbstractItemModel>
#include <QDeadlineTimer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace tamrel::test {

// The real main window on All files over a folder of three indexed notes, with a Trash of the
// test's own.
struct LibraryWindow {
    ModelHarness models;
    TrashHome trashHome{models.home / "xdg"};
    AppModel* model = nullptr;
    std::unique_ptr<AppShell> shell;
    QmlHarness harness;
    QQuickWindow* window = nullptr;
    LibraryController* library = nullptr;

    LibraryWindow() {
        models.home.createFolder("xdg");
        models.connect({"Docs"});
        for (const char* name : {"a.txt", "b.txt", "c.txt"})
            models.home.createFile(std::string("Docs/") + name, "words");
        model = &models.open();
        model->folders()->rescan();
        models.settle();
        model->setSection(AppSection::files);
        shell = std::make_unique<AppShell>(*model, AppShell::Hooks{});
        window = showMainWindow(harness, model, shell.get());
        if (window) {
            window->requestActivate();
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        if (window)
            library = qobject_cast<LibraryController*>(find("library-controller"));
    }

    QObject* find(const char* name) const {
        return QmlHarness::find(window, QString::fromLatin1(name));
    }
    QQuickItem* item(const char* name) const { return qobject_cast<QQuickItem*>(find(name)); }
    // The list called `rowsName` of `layout` once it shows the three files, else null.
    QQuickItem* showFiles(LibraryController::Layout layout, const char* rowsName) {
        if (!window || !library)
            return nullptr;
        library->setLayout(layout);
        QQuickItem* rows = nullptr;
        const bool shown = waitFor([&] {
            rows = item(rowsName);
            return rows && rows->isVisible() && rows->property("count").toInt() == 3 &&
                   itemAt(rows, 1) != nullptr;
        });
        return shown ? rows : nullptr;
    }
    void click(QQuickItem* file) {
        QTest::mouseClick(window, Qt::LeftButton, {},
                          file->mapToScene(QPointF(file->width() / 2, 12)).toPoint());
    }
    // The shown one of the objects called `name` (each layout has menus of its own).
    static QObject* shownNamed(QObject* root, const QString& name) {
        return QmlHarness::visit(root, [&name](QObject* object) {
            return object->objectName() == name && object->property("visible").toBool();
        });
    }
    // Runs the model's queued work between short turns of the event loop until `condition`
    // holds. (QTest::qWaitFor hands the event loop its whole remaining time while an animation
    // keeps posting events, so queued work would wait seconds for its turn.)
    bool waitFor(const std::function<bool()>& condition) {
        const QDeadlineTimer deadline(10000);
        for (;;) {
            models.settle();
            if (condition())
                return true;
            if (deadline.hasExpired())
                return false;
            QTest::qWait(5);
        }
    }
    void settleEvents() {
        for (int i = 0; i < 4; ++i) {
            MainWindowFixture::settleEvents();
            models.settle();
            QTest::qWait(0);
        }
    }
    bool sheetOpen() const {
        QObject* sheet = find("action-review-sheet");
        return sheet && sheet->property("opened").toBool();
    }
    // The path the list `rows` shows at `row`.
    static QString pathAt(QQuickItem* rows, int row) {
        auto* files = rows->property("model").value<QAbstractItemModel*>();
        if (!files)
            return {};
        return files->data(files->index(row, 0), files->roleNames().key("path")).toString();
    }
    static QQuickItem* itemAt(QQuickItem* rows, int row) {
        QQuickItem* found = nullptr;
        QMetaObject::invokeMethod(rows, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, found),
                                  Q_ARG(int, row));
        return found;
    }
};

} // namespace tamrel::test
