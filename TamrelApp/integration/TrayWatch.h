#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

class QQmlEngine;

namespace tamrel {

// Whether the desktop shows a tray now. A panel or tray extension may start after Tamrel (both
// autostarted at login) or go away: the watch asks again when a StatusNotifierItem host registers
// or leaves on the session bus, and from time to time, which also finds an XEmbed tray.
class TrayWatch final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool present READ isPresent NOTIFY presentChanged)

public:
    // `probe` answers whether a tray is there (default: the toolkit's answer); it is asked again
    // every `intervalMilliseconds`, and on the bus's news.
    explicit TrayWatch(std::function<bool()> probe = {}, int intervalMilliseconds = 5000,
                       QObject* parent = nullptr);

    bool isPresent() const { return present_; }

    // The watch the views of `engine` read; none in views without one (no tray is said).
    static void attach(QQmlEngine& engine, TrayWatch* watch);
    static TrayWatch* of(const QQmlEngine& engine);

public slots:
    // Asks the desktop again.
    void recheck();

signals:
    void presentChanged(bool present);

private:
    void watchSessionBus();

    std::function<bool()> probe_;
    bool present_ = false;
    QTimer timer_;
};

} // namespace tamrel
