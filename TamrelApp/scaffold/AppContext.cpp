/*
 * Keeps the objects that views share on the QML engine itself, as dynamic properties under three
 * fixed names. The attach functions store each one as a QObject pointer, and the lookups read it
 * back under the same name. The singleton copies the model and the vault once, in create(), so
 * attaching another one later does not change what it returns.
 */
#include "scaffold/AppContext.h"

#include "integration/SystemColorScheme.h"
#include "model/AppModel.h"

#include <QQmlEngine>

namespace tamrel {

namespace {
constexpr const char* modelProperty = "tamrelAppModel";
constexpr const char* colorSchemeProperty = "tamrelColorScheme";
constexpr const char* vaultProperty = "tamrelVaultModel";
} // namespace

AppContext::AppContext(AppModel* model, QObject* parent) : QObject(parent), model_(model) {}

void AppContext::attach(QQmlEngine& engine, AppModel* model) {
    engine.setProperty(modelProperty, QVariant::fromValue(static_cast<QObject*>(model)));
}

void AppContext::attachColorScheme(QQmlEngine& engine, SystemColorScheme* scheme) {
    engine.setProperty(colorSchemeProperty, QVariant::fromValue(static_cast<QObject*>(scheme)));
}

void AppContext::attachVault(QQmlEngine& engine, VaultModel* vault) {
    engine.setProperty(vaultProperty, QVariant::fromValue(static_cast<QObject*>(vault)));
}

VaultModel* AppContext::vaultOf(const QQmlEngine& engine) {
    // A property that was never set reads as a null pointer, and qobject_cast passes null on.
    return qobject_cast<VaultModel*>(engine.property(vaultProperty).value<QObject*>());
}

AppModel* AppContext::modelOf(const QQmlEngine& engine) {
    return qobject_cast<AppModel*>(engine.property(modelProperty).value<QObject*>());
}

SystemColorScheme* AppContext::colorSchemeOf(const QQmlEngine& engine) {
    return qobject_cast<SystemColorScheme*>(engine.property(colorSchemeProperty).value<QObject*>());
}

AppContext* AppContext::create(QQmlEngine* engine, QJSEngine*) {
    auto* context = new AppContext(modelOf(*engine));
    context->vault_ = vaultOf(*engine);
    return context;
}

} // namespace tamrel

#include "moc_AppContext.cpp"
