/*
 * Holds two accessibility flags and supplies the object that QML reads them from. The host may
 * store its own settings object as a property of the engine; the singleton factory looks there
 * first and otherwise makes one backed by the portal. Attaching therefore has to come before QML
 * first uses the singleton.
 */
#include "integration/DesktopSettings.h"

#include "integration/PortalDesktopSettings.h"

#include <QQmlEngine>

namespace tamrel {

namespace {
constexpr const char* settingsProperty = "tamrelDesktopSettings";
}

DesktopSettings::DesktopSettings(QObject* parent) : QObject(parent) {}

void DesktopSettings::attach(QQmlEngine& engine, DesktopSettings* settings) {
    // Stored as a plain QObject pointer because create reads that same type back from the
    // property.
    engine.setProperty(settingsProperty, QVariant::fromValue(static_cast<QObject*>(settings)));
}

DesktopSettings* DesktopSettings::create(QQmlEngine* engine, QJSEngine*) {
    auto* attached =
        qobject_cast<DesktopSettings*>(engine->property(settingsProperty).value<QObject*>());
    if (attached) {
        // Without this the engine would take ownership of the singleton and delete an object that
        // belongs to the caller.
        QJSEngine::setObjectOwnership(attached, QJSEngine::CppOwnership);
        return attached;
    }
    return new PortalDesktopSettings();
}

void DesktopSettings::setReduceMotion(bool reduce) {
    // Signals go out on real changes only, so bindings are not evaluated again for a repeated
    // value.
    if (reduce == reduceMotion_)
        return;
    reduceMotion_ = reduce;
    emit reduceMotionChanged();
}

void DesktopSettings::setReduceTransparency(bool reduce) {
    if (reduce == reduceTransparency_)
        return;
    reduceTransparency_ = reduce;
    emit reduceTransparencyChanged();
}

} // namespace tamrel

#include "moc_DesktopSettings.cpp"
