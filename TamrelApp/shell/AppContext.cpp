#include "shell/AppContext.h"

#include "model/AppModel.h"

#include <QQmlEngine>

namespace tamrel {

namespace {
constexpr const char* modelProperty = "tamrelAppModel";
}

AppContext::AppContext(AppModel* model, QObject* parent) : QObject(parent), model_(model) {}

void AppContext::attach(QQmlEngine& engine, AppModel* model) {
    engine.setProperty(modelProperty, QVariant::fromValue(static_cast<QObject*>(model)));
}

AppContext* AppContext::create(QQmlEngine* engine, QJSEngine*) {
    auto* model = qobject_cast<AppModel*>(engine->property(modelProperty).value<QObject*>());
    return new AppContext(model);
}

} // namespace tamrel
