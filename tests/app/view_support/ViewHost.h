#pragma once

#include "integration/DesktopSettings.h"
#include "integration/SystemColorScheme.h"
#include "scaffold/AppContext.h"
#include "view_support/ScreenHost.h"

#include <QQmlComponent>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace tamrel::test {

// Desktop accessibility settings a test switches by hand.
class FakeDesktopSettings final : public DesktopSettings {
public:
    FakeDesktopSettings() : DesktopSettings(nullptr) {}
    using DesktopSettings::setReduceMotion;
    using DesktopSettings::setReduceTransparency;
};

// The desktop a view host attaches: held before the host, so it outlives the engine and window.
struct ViewHostDesktop {
    explicit ViewHostDesktop(ColorScheme scheme) : system(scheme) {}
    FixedColorScheme system;
    FakeDesktopSettings settings;
};

// The screen host for views without a page of their own: a window made from inline QML that
// imports Tamrel, attached to a model, a system colour scheme and desktop settings the test
// controls.
class ViewHost : public ViewHostDesktop, public ScreenHost {
public:
    explicit ViewHost(AppModel* model, ColorScheme scheme = ColorScheme::light)
        : ViewHostDesktop(scheme), ScreenHost(model) {
        AppContext::attachColorScheme(qml.engine(), &system);
        DesktopSettings::attach(qml.engine(), &settings);
    }

    // Shows `source` (a Window) and waits until it is exposed; null after a test failure.
    QQuickWindow* show(const QByteArray& source) {
        QQmlComponent component(&qml.engine());
        component.setData(source, QUrl(QStringLiteral("qrc:/Tamrel/tests/Host.qml")));
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        if (!window) {
            ADD_FAILURE() << component.errorString().toStdString();
            return nullptr;
        }
        return ScreenHost::show() ? window.get() : nullptr;
    }

    QmlHarness& harness = qml;
};

} // namespace tamrel::test
