#pragma once

#include <QList>
#include <QObject>

namespace tamrel {

// The signals a controller follows of the application model and of the objects it publishes.
// When the controller's model changes they are all dropped at once, so a controller never hears
// from a model it no longer shows. ScreenController holds one; a list model that follows the
// model (the sidebar's) holds one the same way.
class ModelSubscriptions {
public:
    ModelSubscriptions() = default;
    ~ModelSubscriptions() { clear(); }
    ModelSubscriptions(const ModelSubscriptions&) = delete;
    ModelSubscriptions& operator=(const ModelSubscriptions&) = delete;

    // Calls `slot` of `receiver` whenever `sender` emits `signal`, until `clear`.
    template <class Sender, class Signal, class Receiver, class Slot>
    void follow(const Sender* sender, Signal signal, const Receiver* receiver, Slot slot) {
        if (sender)
            connections_.append(QObject::connect(sender, signal, receiver, slot));
    }

    void clear() {
        for (const QMetaObject::Connection& connection : connections_)
            QObject::disconnect(connection);
        connections_.clear();
    }

private:
    QList<QMetaObject::Connection> connections_;
};

} // namespace tamrel
