#include "scaffold/AppContext.h"

#include "integration/SystemColorScheme.h"
#include "model/AppModel.h"

#include <QQmlEngine>

namespace tamrel {

namespace {
constexpr const char* modelProperty = "tamrelAppModel";
constexpr const char* colorSchemeProperty = "tamrelColorScheme";
} // namespace

AppContext::AppContext(AppModel* model, QObject* parent) : QObject(parent), model_(model) {}

void AppContext::attach(QQmlEngine& engine, AppModel* model) {
    engine.setProperty(modelProperty, QVariant::fromValue(static_cast<QObject*>(model)));
}

void AppContext::attachColorScheme(QQmlEngine& engine, SystemColorScheme* scheme) {
    engine.setProperty(colorSchemeProperty, QVariant::fromValue(static_cast<QObject*>(scheme)));
}

AppModel* AppContext::modelOf(const QQmlEngine& engine) {
    return qobject_cast<AppModel*>(engine.property(modelProperty).value<QObject*>());
}

SystemColorScheme* AppContext::colorSchemeOf(const QQmlEngine& engine) {
    return qobject_cast<SystemColorScheme*>(engine.property(colorSchemeProperty).value<QObject*>());
}

AppContext* AppContext::create(QQmlEngine* engine, QJSEngine*) {
    return new AppContext(modelOf(*engine));
}

} // namespace tamrel

#include "moc_AppContext.cpp"
