/*
 * Hangs the application model, the colour scheme and the shell on a QML engine as dynamic
 * properties, so that code holding only the engine can get them back. The attach functions store
 * plain pointers and take no ownership, so each object must outlive its use through the engine. A
 * lookup gives null when nothing of the expected type is attached.
 */
#include "shell/AppContext.h"

#include "model/AppModel.h"
#include "shell/AppShell.h"
#include "shell/SystemColorScheme.h"

#include <QQmlEngine>

namespace tamrel {

namespace {
constexpr const char* modelProperty = "tamrelAppModel";
constexpr const char* colorSchemeProperty = "tamrelColorScheme";
constexpr const char* shellProperty = "tamrelShell";
} // namespace

AppContext::AppContext(AppModel* model, QObject* parent) : QObject(parent), model_(model) {}

void AppContext::attach(QQmlEngine& engine, AppModel* model) {
    // Stored as a QObject pointer because modelOf reads that type back before casting it to the
    // model class.
    engine.setProperty(modelProperty, QVariant::fromValue(static_cast<QObject*>(model)));
}

void AppContext::attachColorScheme(QQmlEngine& engine, SystemColorScheme* scheme) {
    engine.setProperty(colorSchemeProperty, QVariant::fromValue(static_cast<QObject*>(scheme)));
}

void AppContext::attachShell(QQmlEngine& engine, AppShell* shell) {
    engine.setProperty(shellProperty, QVariant::fromValue(static_cast<QObject*>(shell)));
}

AppShell* AppContext::shellOf(const QQmlEngine& engine) {
    return qobject_cast<AppShell*>(engine.property(shellProperty).value<QObject*>());
}

AppModel* AppContext::modelOf(const QQmlEngine& engine) {
    return qobject_cast<AppModel*>(engine.property(modelProperty).value<QObject*>());
}

SystemColorScheme* AppContext::colorSchemeOf(const QQmlEngine& engine) {
    return qobject_cast<SystemColorScheme*>(engine.property(colorSchemeProperty).value<QObject*>());
}

AppContext* AppContext::create(QQmlEngine* engine, QJSEngine*) {
    // The model is looked up once, here, so it must be attached before the context is created.
    return new AppContext(modelOf(*engine));
}

} // namespace tamrel

#include "moc_AppContext.cpp"
