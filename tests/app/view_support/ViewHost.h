#pragma once

#include "integration/DesktopSettings.h"
#include "integration/SystemColorScheme.h"
#include "scaffold/AppContext.h"
#include "view_support/QmlHarness.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace tamrel::test {

// Desktop accessibility settings a test switches by hand.
class FakeDesktopSettings final : public DesktopSettings {
public:
    FakeDesktopSettings() : DesktopSettings(nullptr) {}
    using DesktopSettings::setReduceMotion;
    using DesktopSettings::setReduceTransparency;
};

// A window made from inline QML that imports Tamrel, attached to a model, a system colour
// scheme and desktop settings the test controls.
class ViewHost {
public:
    explicit ViewHost(AppModel* model, ColorScheme scheme = ColorScheme::light) : system(scheme) {
        AppContext::attach(harness.engine(), model);
        AppContext::attachColorScheme(harness.engine(), &system);
        DesktopSettings::attach(harness.engine(), &settings);
    }

    // The window's scene graph hands its textures back through deferred deletes: run them, or
    // they outlive the test.
    ~ViewHost() {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Shows `qml` (a Window) and waits until it is exposed; null after a test failure.
    QQuickWindow* show(const QByteArray& qml) {
        QQmlComponent component(&harness.engine());
        component.setData(qml, QUrl(QStringLiteral("qrc:/Tamrel/tests/Host.qml")));
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!window) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            ADD_FAILURE() << "the window was not exposed";
        return window.get();
    }

    QObject* find(const char* name) const {
        return QmlHarness::find(window.get(), QString::fromLatin1(name));
    }

    // Clicks the middle of the item named `name`.
    void click(const char* name) {
        auto* item = qobject_cast<QQuickItem*>(find(name));
        ASSERT_NE(item, nullptr) << name;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    }

    FixedColorScheme system;
    FakeDesktopSettings settings;
    QmlHarness harness;
    std::unique_ptr<QQuickWindow> window;
};

} // namespace tamrel::test
