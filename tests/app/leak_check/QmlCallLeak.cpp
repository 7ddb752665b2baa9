// Leaks a string from Tamrel-like code that Qt calls: a method QML invokes (`invokable`) or an
// item's mouse handler (`mouse`). Run under the project's leak suppressions, the leak must still
// be reported: the suppressions name the Qt functions that leak, not the Qt libraries every
// QML call and every input event pass through.

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Where each leaked string is written last, so no optimiser drops the allocation; cleared at
// once, so nothing reaches the string.
std::string* volatile lastLeaked = nullptr;

[[gnu::noinline]] void leakAString() {
    lastLeaked = new std::string(64, 'x');
    lastLeaked = nullptr;
}

class QmlLeakInvokable final : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void leakFromQml() { leakAString(); }
};

class QmlLeakMouseItem : public QQuickItem {
    Q_OBJECT
public:
    QmlLeakMouseItem() { setAcceptedMouseButtons(Qt::LeftButton); }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        leakAString();
        event->accept();
    }
};

constexpr const char* kInvokingScene = R"(
import QtQuick
Item { Component.onCompleted: leaker.leakFromQml() }
)";

constexpr const char* kMouseScene = R"(
import QtQuick
import LeakCheck
Window {
    width: 100; height: 100; visible: true
    QmlLeakMouseItem { anchors.fill: parent }
}
)";

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "invokable" && mode != "mouse") {
        std::fprintf(stderr, "usage: %s invokable|mouse\n", argv[0]);
        return 2;
    }
    QGuiApplication application(argc, argv);
    qmlRegisterType<QmlLeakMouseItem>("LeakCheck", 1, 0, "QmlLeakMouseItem");
    QQmlEngine engine;
    QmlLeakInvokable leaker;
    engine.rootContext()->setContextProperty(QStringLiteral("leaker"), &leaker);
    QQmlComponent component(&engine);
    component.setData(mode == "invokable" ? kInvokingScene : kMouseScene, QUrl());
    std::unique_ptr<QObject> scene(component.create());
    if (!scene) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 2;
    }
    if (auto* window = qobject_cast<QQuickWindow*>(scene.get())) {
        if (!QTest::qWaitForWindowExposed(window))
            return 2;
        QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(50, 50));
    }
    std::puts("leaked; the leak check reports at exit");
    return 0;
}

#include "QmlCallLeak.moc"
