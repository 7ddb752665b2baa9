#pragma once

#include "model/VaultLockSignals.h"

#include <QDBusUnixFileDescriptor>
#include <QString>
#include <QVariantMap>

namespace tamrel {

// The desktop's reasons to lock the vault: Tamrel stops being the active application; logind
// announces sleep (PrepareForSleep(true) on the system bus), locks the session, or marks it
// inactive (the session found with GetSessionByPID). Sleep waits for the vault through a delay
// inhibitor, let go once the key is gone and taken again after waking. Without a system bus or
// logind only the application's state is followed.
class DesktopVaultLockSignals final : public VaultLockSignals {
    Q_OBJECT

public:
    explicit DesktopVaultLockSignals(QObject* parent = nullptr);
    ~DesktopVaultLockSignals() override;

    void keyForgotten() override;

private Q_SLOTS:
    void prepareForSleep(bool sleeping);
    void sessionLocked();
    void sessionPropertiesChanged(const QString& interfaceName, const QVariantMap& changed,
                                  const QStringList& invalidated);

private:
    void holdSleep();
    void readSessionActive();

    QString sessionPath_;
    QDBusUnixFileDescriptor sleepDelay_;
};

} // namespace tamrel
