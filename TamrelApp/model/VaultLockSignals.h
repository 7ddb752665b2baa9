#pragma once

#include <QObject>

namespace tamrel {

// What tells the vault to lock itself besides idle time: the user leaving Tamrel for another
// application, and the computer going to sleep or the session changing. The desktop's version
// listens to the application state and to logind; tests emit the signals by hand.
class VaultLockSignals : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The vault's key is gone after a sleep or session signal: whatever held the sleep back for
    // it may let go now.
    virtual void keyForgotten() {}

signals:
    void leftApplication();
    void sleepingOrSessionChanged();
};

} // namespace tamrel
