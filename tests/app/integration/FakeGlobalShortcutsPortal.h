#pragma once

#include "integration/PortalHotKeyBackend.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <vector>

namespace tamrel::test {

// The desktop portal's global shortcuts as a test needs them: sessions, bindings answered
// through Response signals a moment after the call, and activations on demand.
class FakeGlobalShortcutsPortal final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)

public:
    // Serves the portal on `bus` as org.freedesktop.portal.Desktop.
    explicit FakeGlobalShortcutsPortal(QDBusConnection bus);
    ~FakeGlobalShortcutsPortal() override;

    uint version() const { return 1; }

    // What the next answers say: a non-zero code refuses the request; `chosenTrigger` is the
    // key the desktop says it bound.
    uint createSessionCode = 0;
    uint bindCode = 0;
    QString chosenTrigger = QStringLiteral("Ctrl+Shift+Space");

    // What Tamrel asked for.
    QStringList preferredTriggers; // one per BindShortcuts, in order
    QStringList boundIds;
    QStringList sessions;       // created, in order
    QStringList closedSessions; // closed, in order

    // Sends Activated for `shortcutId` in `session`.
    void activate(const QString& session,
                  const QString& shortcutId = QStringLiteral("quick-search"));

public slots:
    QDBusObjectPath CreateSession(const QVariantMap& options, const QDBusMessage& message);
    QDBusObjectPath BindShortcuts(const QDBusObjectPath& session,
                                  const QList<tamrel::PortalShortcut>& shortcuts,
                                  const QString& parentWindow, const QVariantMap& options,
                                  const QDBusMessage& message);

private:
    QString requestPath(const QDBusMessage& message, const QVariantMap& options) const;
    void respondLater(const QString& request, uint code, const QVariantMap& results);

    QDBusConnection bus_;
    std::vector<std::unique_ptr<QObject>> sessionObjects_;
};

// One session object of the fake portal: only Close.
class FakePortalSession final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")

public:
    FakePortalSession(FakeGlobalShortcutsPortal& portal, QString path)
        : portal_(portal), path_(std::move(path)) {}

public slots:
    void Close() { portal_.closedSessions.append(path_); }

private:
    FakeGlobalShortcutsPortal& portal_;
    QString path_;
};

// A portal service without the global shortcuts interface (a desktop whose portal lacks it).
class FakePortalWithoutShortcuts final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
    Q_PROPERTY(uint version READ version)

public:
    explicit FakePortalWithoutShortcuts(QDBusConnection bus);
    uint version() const { return 2; }

private:
    QDBusConnection bus_;
};

} // namespace tamrel::test
