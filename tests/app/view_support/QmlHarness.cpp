/*
 * Loads QML files from the qrc:/Tamrel/ resources into one engine and searches the object trees
 * they produce. What create returns stays owned by the harness, so callers must not delete it.
 * Searches are depth first and test a parent before its children, so when several objects share a
 * name the first one met wins.
 */
#include "view_support/QmlHarness.h"

#include "window/TamrelApplication.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <gtest/gtest.h>

namespace tamrel::test {

QmlHarness::QmlHarness() : engine_(std::make_unique<QQmlEngine>()) {
    registerTamrelQml(*engine_);
}

QmlHarness::~QmlHarness() {
    // Emptying the list here keeps objects from outliving their engine whatever order the members
    // are declared in.
    created_.clear();
}

QObject* QmlHarness::create(const QString& path, const QVariantMap& properties) {
    QQmlComponent component(engine_.get(), QUrl(QStringLiteral("qrc:/Tamrel/") + path));
    if (!component.isReady()) { // creating from a broken component crashes in Qt 6.4
        ADD_FAILURE() << "could not load " << path.toStdString() << ": "
                      << component.errorString().toStdString();
        return nullptr;
    }
    std::unique_ptr<QObject> object(component.createWithInitialProperties(properties));
    if (!object) {
        ADD_FAILURE() << "could not create " << path.toStdString() << ": "
                      << component.errorString().toStdString();
        return nullptr;
    }
    // The vector may move its unique_ptrs as it grows, but the objects stay put, so pointers
    // returned earlier remain valid.
    created_.push_back(std::move(object));
    return created_.back().get();
}

namespace {

// An item is usually both a visual child and an object child of its parent: walking both lists
// without remembering what was seen visits every subtree twice per level.
QObject* visitOnce(QObject* root, const std::function<bool(QObject*)>& stop,
                   QSet<const QObject*>& seen) {
    if (!root || seen.contains(root))
        return nullptr;
    seen.insert(root);
    if (stop(root))
        return root;
    // For a window only the content item is walked; its other object children are not reached.
    if (auto* window = qobject_cast<QQuickWindow*>(root))
        return visitOnce(window->contentItem(), stop, seen);
    if (auto* item = qobject_cast<QQuickItem*>(root)) {
        for (QQuickItem* child : item->childItems())
            if (QObject* found = visitOnce(child, stop, seen))
                return found;
    }
    // Reaches children that are not visual items, such as a Loader's or an item's plain QObjects.
    for (QObject* child : root->children())
        if (QObject* found = visitOnce(child, stop, seen))
            return found;
    return nullptr;
}

} // namespace

QObject* QmlHarness::visit(QObject* root, const std::function<bool(QObject*)>& stop) {
    QSet<const QObject*> seen;
    return visitOnce(root, stop, seen);
}

QObject* QmlHarness::find(QObject* root, const QString& name) {
    return visit(root, [&name](QObject* object) { return object->objectName() == name; });
}

} // namespace tamrel::test
