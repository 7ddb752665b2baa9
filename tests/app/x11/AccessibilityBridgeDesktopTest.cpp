// Qt's own bridge to a real desktop accessibility bus, which the kit sends the states Qt 6.4
// leaves out on: the bridge's connection is there under the name the kit knows, and what the
// kit sends on it reaches a screen reader. Runs in a session with an accessibility bus
// (run-in-accessibility-session.sh).

#include "integration/AccessibilityBusEvents.h"
#include "kit/KitAccessibility.h"
#include "kit/QtAccessibilityGaps.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <algorithm>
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

// Asks the accessibility registry, as a screen reader does, for the events of `kind`: Qt's bridge
// sends an event only once some reader has asked for it.
bool askForEvents(const QDBusConnection& reader, const QString& kind) {
    QDBusMessage ask = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
    ask << kind;
    return reader.call(ask).type() == QDBusMessage::ReplyMessage;
}

// A page the user leaves goes from its loader, hidden, and is taken apart item by item; Qt Quick
// tells each item that leaves its hidden parent as showing again, and a reader would speak an
// alert of that page as the user arrives somewhere else. Nothing of a page that goes shows.
TEST(AccessibilityBridgeDesktop, NothingOfAPageThatGoesShowsToAScreenReader) {
    if (qEnvironmentVariableIsEmpty("TAMREL_ACCESSIBILITY_SESSION"))
        GTEST_SKIP() << "needs a session with an accessibility bus";
    const QString address = accessibilityBusAddress();
    ASSERT_FALSE(address.isEmpty()) << "the session has no accessibility bus";
    // The kit's elements and rules, as the application has them.
    KitAccessibility::install();

    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "Window { width: 300; height: 100; visible: true\n"
                      "  Item { objectName: \"marker\"; width: 10; height: 10\n"
                      "         Accessible.role: Accessible.Button; Accessible.name: \"Marker\" }\n"
                      "  Loader { objectName: \"page\"; y: 20; width: 300; height: 80\n"
                      "    sourceComponent: Item { Column {\n"
                      "      Text { objectName: \"outcome\"; text: \"Moved 1 file to the Trash\"\n"
                      "             visible: false\n"
                      "             Accessible.role: Accessible.AlertMessage\n"
                      "             Accessible.name: text } } } } }",
                      QUrl());
    std::unique_ptr<QObject> made(component.create());
    auto* window = qobject_cast<QQuickWindow*>(made.get());
    ASSERT_NE(window, nullptr) << component.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ASSERT_TRUE(QTest::qWaitFor([] { return QtAccessibilityGaps::bridgeConnected(); }));

    auto* outcome = window->findChild<QQuickItem*>(QStringLiteral("outcome"));
    ASSERT_NE(outcome, nullptr);
    QAccessibleInterface* element = QAccessible::queryAccessibleInterface(outcome);
    ASSERT_NE(element, nullptr);
    const QString path = QStringLiteral("/org/a11y/atspi/accessible/") +
                         QString::number(QAccessible::uniqueId(element));

    const QDBusConnection screenReader =
        QDBusConnection::connectToBus(address, QStringLiteral("screen-reader"));
    ASSERT_TRUE(screenReader.isConnected());
    AccessibilityBusEvents heard(screenReader);
    ASSERT_TRUE(heard.isListening());
    ASSERT_TRUE(askForEvents(screenReader, QStringLiteral("object:state-changed")));
    const auto shown = [&] {
        return std::count_if(heard.events.begin(), heard.events.end(), [&](const auto& event) {
            return event.path == path && event.state == u"showing" && event.value == 1;
        });
    };

    // Everything the bridge sent has arrived once a mark sent after it has.
    QQuickItem* marker = window->findChild<QQuickItem*>(QStringLiteral("marker"));
    int marks = 0;
    const auto allArrived = [&] {
        const bool on = ++marks % 2 == 1;
        QtAccessibilityGaps::sendStateChanged(marker, QStringLiteral("expanded"), on);
        return QTest::qWaitFor([&] {
            return !heard.events.empty() && heard.events.back().state == u"expanded" &&
                   heard.events.back().value == (on ? 1 : 0);
        });
    };

    // The outcome shows on the page, and the reader hears it: the bridge sends what it asked for.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        outcome->setVisible(false);
        outcome->setVisible(true);
        return shown() > 0;
    })) << "the bridge sent no showing event";
    ASSERT_TRUE(allArrived());
    heard.events.clear();

    // The page goes, as the window replaces it.
    QObject* page = window->findChild<QObject*>(QStringLiteral("page"));
    ASSERT_NE(page, nullptr);
    page->setProperty("active", false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(allArrived());
    EXPECT_EQ(shown(), 0) << "the outcome of a page that went was told showing";
    QDBusConnection::disconnectFromBus(QStringLiteral("screen-reader"));
}

} // namespace
} // namespace tamrel::test
