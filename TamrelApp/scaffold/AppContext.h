#pragma once

#include "model/AppModel.h"
#include "model/VaultModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tamrel {

class SystemColorScheme;

// What every view of one QML engine shares: the application model. The runner (or a test) gives
// the engine its model before loading any view; views read it as `AppContext.model`.
class AppContext final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_MOC_INCLUDE("model/AppModel.h")
    Q_PROPERTY(tamrel::AppModel* model READ model CONSTANT)
    Q_PROPERTY(tamrel::VaultModel* vault READ vault CONSTANT)

public:
    explicit AppContext(AppModel* model, QObject* parent = nullptr);

    AppModel* model() const { return model_; }
    // The vault's model, or null where the engine has none.
    VaultModel* vault() const { return vault_; }

    // Makes `model` the one that views created by `engine` see. Call before the first view loads.
    static void attach(QQmlEngine& engine, AppModel* model);
    // The desktop's colour scheme that the palette follows; without one the palette is light.
    static void attachColorScheme(QQmlEngine& engine, SystemColorScheme* scheme);
    // The vault model that views created by `engine` see as `AppContext.vault`.
    static void attachVault(QQmlEngine& engine, VaultModel* vault);

    static AppModel* modelOf(const QQmlEngine& engine);
    static SystemColorScheme* colorSchemeOf(const QQmlEngine& engine);
    static VaultModel* vaultOf(const QQmlEngine& engine);

    static AppContext* create(QQmlEngine* engine, QJSEngine* scriptEngine);

private:
    QPointer<AppModel> model_;
    QPointer<VaultModel> vault_;
};

} // namespace tamrel
