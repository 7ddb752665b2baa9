#pragma once

#include "integration/DesktopSettings.h"

#include <QDBusVariant>
#include <QString>

namespace tamrel {

// Reads Reduce Motion and Reduce Transparency from the freedesktop settings portal and follows
// their changes: GNOME's "enable-animations" turned off reduces motion; high contrast (GNOME's
// or the portal's own contrast setting) reduces transparency. Without a portal both stay off.
// Calls are asynchronous, so a slow or missing portal never blocks the interface.
class PortalDesktopSettings final : public DesktopSettings {
    Q_OBJECT

public:
    explicit PortalDesktopSettings(QObject* parent = nullptr);

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void read(const QString& group, const QString& key);
    void apply(const QString& group, const QString& key, const QVariant& value);

    bool gnomeHighContrast_ = false;
    bool portalHighContrast_ = false;
};

} // namespace tamrel
