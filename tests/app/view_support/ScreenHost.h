#pragma once

#include "kit/KitAccessibility.h"
#include "model/AppModel.h"
#include "scaffold/AppContext.h"
#include "view_support/QmlHarness.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QSizeF>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace tamrel::test {

// A screen's page in a window of its own, as view tests drive it: the page is created from its
// file in the Tamrel module over the test's model (a ModelHarness's, or none when the page's
// controller is given a source of its own), sized, shown, and its items are found and clicked by
// objectName.
class ScreenHost {
public:
    // Attaches `model` (may be null) to the engine the page is created by.
    explicit ScreenHost(AppModel* model = nullptr) {
        if (model)
            attach(*model);
    }

    // Gives the pages created from now on `model` (for a model opened after the host).
    void attach(AppModel& model) { AppContext::attach(qml.engine(), &model); }

    // The window's scene graph hands its textures back through deferred deletes: run them, or
    // they outlive the test.
    ~ScreenHost() {
        background.reset();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    ScreenHost(const ScreenHost&) = delete;
    ScreenHost& operator=(const ScreenHost&) = delete;

    // Creates the page `path` (for example "screens/home/HomePage.qml") filling a window of
    // `size`, over the window's background as the main window paints it when `backdrop` is set.
    // The window is not shown yet. Null (and a failure) when the page does not load.
    QQuickItem* load(const QString& path, QSizeF size, bool backdrop = false) {
        window->resize(size.toSize());
        if (backdrop) {
            QQmlComponent component(&qml.engine());
            component.setData(
                "import QtQuick\nimport Tamrel\nRectangle { color: AppPalette.background }",
                QUrl());
            background.reset(qobject_cast<QQuickItem*>(component.create()));
            if (!background) {
                ADD_FAILURE() << component.errorString().toStdString();
                return nullptr;
            }
            background->setParentItem(window->contentItem());
            background->setSize(size);
        }
        page = qobject_cast<QQuickItem*>(qml.create(path));
        if (!page) {
            ADD_FAILURE() << "the page " << path.toStdString() << " did not load";
            return nullptr;
        }
        page->setParentItem(window->contentItem());
        page->setSize(size);
        return page;
    }

    // Shows the window and waits until it is exposed, and active when `activate` is set.
    bool show(bool activate = false) {
        window->show();
        if (activate)
            window->requestActivate();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            ADD_FAILURE() << "the window was not exposed";
            return false;
        }
        if (activate && !QTest::qWaitFor([&] { return window->isActive(); })) {
            ADD_FAILURE() << "the window did not become active";
            return false;
        }
        return true;
    }

    // The item named `name` on the page, or in the window when it shows no page (under the item
    // named `within` when several share the name).
    QObject* find(const char* name, const char* within = nullptr) const {
        QObject* top = page ? static_cast<QObject*>(page) : window.get();
        QObject* root = within ? QmlHarness::find(top, QString::fromUtf8(within)) : top;
        return root ? QmlHarness::find(root, QString::fromUtf8(name)) : nullptr;
    }
    QQuickItem* item(const char* name, const char* within = nullptr) const {
        return qobject_cast<QQuickItem*>(find(name, within));
    }
    // Whether the item named `name` exists and is visible.
    bool shows(const char* name, const char* within = nullptr) const {
        QQuickItem* found = item(name, within);
        return found && found->isVisible();
    }
    // The `text` of the item named `name`, empty when there is none.
    QString text(const char* name) const {
        QObject* found = find(name);
        return found ? found->property("text").toString() : QString();
    }

    // Clicks the middle of the item named `name` with the mouse.
    void click(const char* name, const char* within = nullptr) {
        QQuickItem* target = item(name, within);
        ASSERT_NE(target, nullptr) << name;
        const QPointF centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    // Emits `clicked` of the button named `name`, as its activation by any means does.
    void press(const char* name, const char* within = nullptr) {
        QObject* button = find(name, within);
        ASSERT_NE(button, nullptr) << name;
        QMetaObject::invokeMethod(button, "clicked");
    }

    // The kit's accessibility helper of the host's engine, whose signals say what screen readers
    // were told.
    KitAccessibility* accessibility() {
        return qml.engine().singletonInstance<KitAccessibility*>(
            qmlTypeId("Tamrel", 1, 0, "KitAccessibility"));
    }
    // The names a screen reader read for the items `alerts` (a spy on `alerted`) recorded.
    static QStringList spokenAlerts(const QSignalSpy& alerts) {
        QStringList names;
        for (const QList<QVariant>& alert : alerts) {
            auto* item = alert.front().value<QQuickItem*>();
            QAccessibleInterface* spoken =
                item ? QAccessible::queryAccessibleInterface(item) : nullptr;
            names.append(spoken ? spoken->text(QAccessible::Name) : QString());
        }
        return names;
    }

    // The objectName of the item with the keyboard focus, empty when no item has it.
    QString focusName() const {
        QQuickItem* focused = window->activeFocusItem();
        return focused ? focused->objectName() : QString();
    }
    // Presses `key` in the window, as the keyboard does.
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(window.get(), static_cast<Qt::Key>(key), modifiers);
    }
    // Presses Tab until the item named `name` has the focus; false when `limit` presses never
    // reach it (the stops passed are added to the failure).
    bool tabTo(const QString& name, int limit = 150) {
        return tabUntil([&] { return focusName() == name; }, name.toStdString(), limit);
    }
    // Presses Tab until `target` has the focus.
    bool tabTo(const QQuickItem* target, int limit = 150) {
        return tabUntil([&] { return target && window->activeFocusItem() == target; },
                        target ? target->objectName().toStdString() : "<none>", limit);
    }

    QmlHarness qml;
    std::unique_ptr<QQuickWindow> window = std::make_unique<QQuickWindow>();
    std::unique_ptr<QQuickItem> background;
    QQuickItem* page = nullptr;

private:
    template <typename Reached> bool tabUntil(Reached reached, const std::string& goal, int limit) {
        QStringList stops;
        for (int press = 0; press < limit; ++press) {
            if (reached())
                return true;
            key(Qt::Key_Tab);
            stops << focusName();
        }
        if (reached())
            return true;
        ADD_FAILURE() << "Tab never reached " << goal << "; it went "
                      << stops.join(QStringLiteral(", ")).toStdString();
        return false;
    }
};

} // namespace tamrel::test
