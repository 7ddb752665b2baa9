#include "shell/TaskServices.h"

#include "model/SystemClock.h"
#include "model/ThreadPoolExecutor.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QVariant>

namespace tamrel {

namespace {

constexpr const char* servicesProperty = "tamrelTaskServices";

// Owned by the engine it is attached to, which holds it as a child.
class ServicesHolder final : public QObject {
public:
    ServicesHolder(TaskServices services, QObject* parent)
        : QObject(parent), services(std::move(services)) {}
    TaskServices services;
};

} // namespace

void TaskServices::attach(QQmlEngine& engine, TaskServices services) {
    auto* holder = new ServicesHolder(std::move(services), &engine);
    engine.setProperty(servicesProperty, QVariant::fromValue(static_cast<QObject*>(holder)));
}

TaskServices TaskServices::of(const QObject* object) {
    if (object) {
        if (const QQmlEngine* engine = qmlEngine(object)) {
            auto* holder =
                dynamic_cast<ServicesHolder*>(engine->property(servicesProperty).value<QObject*>());
            if (holder)
                return holder->services;
        }
    }
    return standard();
}

TaskServices TaskServices::standard() {
    // Held by the application object, so the pool's workers are joined when it goes rather than
    // during static destruction.
    QCoreApplication* application = QCoreApplication::instance();
    auto* holder = application->findChild<ServicesHolder*>(QString(), Qt::FindDirectChildrenOnly);
    if (!holder)
        holder = new ServicesHolder(
            {std::make_shared<SystemClock>(), std::make_shared<ThreadPoolExecutor>()}, application);
    return holder->services;
}

} // namespace tamrel
