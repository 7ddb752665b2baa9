// Qt's own bridge to a real desktop accessibility bus, which the kit sends the states Qt 6.4
// leaves out on: the bridge's connection is there under the name the kit knows, and what the
// kit sends on it reaches a screen reader. Runs in a session with an accessibility bus
// (run-in-accessibility-session.sh).

#include "integration/AccessibilityBusEvents.h"
#include "kit/QtAccessibilityGaps.h"

#include <QAccessible>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace tamrel::test {
namespace {

// The accessibility bus's address, as a screen reader asks the session bus for it.
QString accessibilityBusAddress() {
    const QDBusReply<QString> reply =
        QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
            QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
    return reply.isValid() ? reply.value() : QString();
}

TEST(AccessibilityBridgeDesktop, KitStatesReachAScreenReaderOnTheBridgesConnection) {
    if (qEnvironmentVariableIsEmpty("TAMREL_ACCESSIBILITY_SESSION"))
        GTEST_SKIP() << "needs a session with an accessibility bus";
    const QString address = accessibilityBusAddress();
    ASSERT_FALSE(address.isEmpty()) << "the session has no accessibility bus";

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "Window { width: 100; height: 100; visible: true\n"
                      "  Item { objectName: \"more\"; width: 50; height: 20\n"
                      "         Accessible.role: Accessible.Button; Accessible.name: \"More\" } }",
                      QUrl());
    std::unique_ptr<QObject> made(component.create());
    auto* window = qobject_cast<QQuickWindow*>(made.get());
    ASSERT_NE(window, nullptr) << component.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    // Qt starts its bridge once the session's accessibility bus answers.
    ASSERT_TRUE(QTest::qWaitFor([] { return QtAccessibilityGaps::bridgeConnected(); }))
        << "Qt's bridge has no connection named "
        << QtAccessibilityGaps::bridgeConnectionName().toStdString();
    ASSERT_TRUE(QAccessible::isActive());

    const QDBusConnection screenReader =
        QDBusConnection::connectToBus(address, QStringLiteral("screen-reader"));
    ASSERT_TRUE(screenReader.isConnected());
    AccessibilityBusEvents heard(screenReader);
    ASSERT_TRUE(heard.isListening());

    auto* more = window->findChild<QQuickItem*>(QStringLiteral("more"));
    ASSERT_NE(more, nullptr);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(more);
    ASSERT_NE(element, nullptr);
    QtAccessibilityGaps::sendStateChanged(more, QStringLiteral("expanded"), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !heard.events.empty(); }))
        << "nothing reached the accessibility bus";
    EXPECT_EQ(heard.events.back().path, QStringLiteral("/org/a11y/atspi/accessible/") +
                                            QString::number(QAccessible::uniqueId(element)));
    EXPECT_EQ(heard.events.back().state, QStringLiteral("expanded"));
    EXPECT_EQ(heard.events.back().value, 1);
    QDBusConnection::disconnectFromBus(QStringLiteral("screen-reader"));
}

} // namespace
} // namespace tamrel::test
