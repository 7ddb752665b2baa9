#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

namespace tamrel::test {

// One QML engine with Tamrel's module, and the objects created from it. Objects are destroyed
// before the engine.
class QmlHarness {
public:
    QmlHarness();
    ~QmlHarness();

    QQmlEngine& engine() { return *engine_; }

    // Creates the module's file `path` (for example "window/Main.qml") with initial properties;
    // fails the test and returns null when it does not load.
    QObject* create(const QString& path, const QVariantMap& properties = {});

    // The descendant of `root` (an item or a window's content) whose objectName is `name`.
    static QObject* find(QObject* root, const QString& name);

    // Visits `root` and what lies under it (a window's content; an item's visual and object
    // children), each once, until `stop` says so; returns the object it stopped at, else null.
    static QObject* visit(QObject* root, const std::function<bool(QObject*)>& stop);

private:
    std::unique_ptr<QQmlEngine> engine_;
    std::vector<std::unique_ptr<QObject>> created_;
};

} // namespace tamrel::test
