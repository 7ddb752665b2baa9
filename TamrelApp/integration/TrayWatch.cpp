/*
 * Keeps the current answer to whether the desktop has a tray and signals when it changes. A
 * repeating timer and, with a session bus, D-Bus notices about the StatusNotifierWatcher lead to
 * recheck, which runs the probe again. A watch can be hung on a QML engine with attach and found
 * there with of.
 */
#include "integration/TrayWatch.h"

#include "integration/TrayIcon.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QQmlEngine>

namespace tamrel {
namespace {

constexpr const char* kWatchProperty = "tamrelTrayWatch";
const QString kStatusNotifierWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");

} // namespace

TrayWatch::TrayWatch(std::function<bool()> probe, int intervalMilliseconds, QObject* parent)
    : QObject(parent), probe_(probe ? std::move(probe) : [] { return TrayIcon::isAvailable(); }) {
    // Probed before anything can call recheck, so the first recheck has an answer to compare with.
    present_ = probe_();
    timer_.setInterval(intervalMilliseconds);
    connect(&timer_, &QTimer::timeout, this, &TrayWatch::recheck);
    timer_.start();
    watchSessionBus();
}

void TrayWatch::watchSessionBus() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto* watcher = new QDBusServiceWatcher(kStatusNotifierWatcher, bus,
                                            QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &TrayWatch::recheck);
    // A host can come or go while the watcher service keeps its owner, so these signals are
    // followed too.
    for (const char* news : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus.connect(kStatusNotifierWatcher, QStringLiteral("/StatusNotifierWatcher"),
                    kStatusNotifierWatcher, QLatin1String(news), this, SLOT(recheck()));
}

void TrayWatch::recheck() {
    const bool present = probe_();
    // Several notices may follow one change; only a differing answer is passed on.
    if (present == present_)
        return;
    present_ = present;
    emit presentChanged(present_);
}

void TrayWatch::attach(QQmlEngine& engine, TrayWatch* watch) {
    engine.setProperty(kWatchProperty, QVariant::fromValue(static_cast<QObject*>(watch)));
}

TrayWatch* TrayWatch::of(const QQmlEngine& engine) {
    return qobject_cast<TrayWatch*>(engine.property(kWatchProperty).value<QObject*>());
}

} // namespace tamrel

#include "moc_TrayWatch.cpp"
