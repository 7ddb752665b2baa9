#include "scaffold/TaskServices.h"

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
    ServicesHolder(TaskServices held, QObject* parent)
        : QObject(parent), services(std::move(held)) {}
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
    // Found by name: the holder has no meta-object of its own, so a typed search would match any
    // child.
    const QString name = QStringLiteral("tamrelStandardTaskServices");
    auto* holder = dynamic_cast<ServicesHolder*>(
        application->findChild<QObject*>(name, Qt::FindDirectChildrenOnly));
    if (!holder) {
        holder = new ServicesHolder(
            {std::make_shared<SystemClock>(), std::make_shared<ThreadPoolExecutor>()}, application);
        holder->setObjectName(name);
    }
    return holder->services;
}

} // namespace tamrel
