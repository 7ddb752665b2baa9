#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <vector>

namespace tamrel::test {

// What a screen reader on a desktop accessibility bus hears of elements' states: every
// StateChanged event sent on the bus `bus` reaches, in order.
class AccessibilityBusEvents final : public QObject {
    Q_OBJECT
public:
    struct Event {
        QString path;  // the element, as the bus names it
        QString state; // "expanded", "checked", ...
        int value;     // 1 when the state is on
    };

    explicit AccessibilityBusEvents(QDBusConnection bus) {
        listening_ =
            bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                        QStringLiteral("StateChanged"), this, SLOT(record(QDBusMessage)));
    }

    bool isListening() const { return listening_; }
    std::vector<Event> events;

private slots:
    void record(const QDBusMessage& message) {
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() >= 2)
            events.push_back({message.path(), arguments[0].toString(), arguments[1].toInt()});
    }

private:
    bool listening_ = false;
};

} // namespace tamrel::test
