#pragma once

#include <QString>
#include <QVariant>
#include <functional>

class QObject;

namespace tamrel {

// The freedesktop settings portal, as both of its readers use it: one decoder for its values,
// one asynchronous read and one subscription to its changes.
namespace portal {

// A setting's value as the portal sends it, with every wrapping taken off: depending on its
// version the portal nests the value in one or two variants, and a reply may carry the inner
// variant still marshalled.
QVariant plainValue(QVariant value);

// Reads `group`/`key` without waiting (the window must not stall on a slow or absent portal);
// `apply` gets the plain value if the portal answers within `timeoutMs` (-1: the bus's default)
// while `context` exists. Nothing happens without a session bus.
void read(QObject* context, const QString& group, const QString& key,
          std::function<void(const QVariant&)> apply, int timeoutMs = -1);

// Calls `receiver`'s `slot` (QString group, QString key, QDBusVariant value) on every change the
// portal announces. Answers whether the session bus is connected.
bool watchChanges(QObject* receiver, const char* slot);

} // namespace portal

} // namespace tamrel
