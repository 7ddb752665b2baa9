#include "integration/PortalDesktopSettings.h"

#include "integration/PortalSettings.h"

namespace tamrel {

namespace {

const QString kGnomeInterface = QStringLiteral("org.gnome.desktop.interface");
const QString kGnomeAccessibility = QStringLiteral("org.gnome.desktop.a11y.interface");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");

} // namespace

PortalDesktopSettings::PortalDesktopSettings(QObject* parent) : DesktopSettings(parent) {
    if (!portal::watchChanges(this, SLOT(settingChanged(QString, QString, QDBusVariant))))
        return;
    read(kGnomeInterface, QStringLiteral("enable-animations"));
    read(kGnomeAccessibility, QStringLiteral("high-contrast"));
    read(kAppearance, QStringLiteral("contrast"));
}

void PortalDesktopSettings::read(const QString& group, const QString& key) {
    portal::read(this, group, key,
                 [this, group, key](const QVariant& value) { apply(group, key, value); });
}

void PortalDesktopSettings::settingChanged(const QString& group, const QString& key,
                                           const QDBusVariant& value) {
    apply(group, key, value.variant());
}

void PortalDesktopSettings::apply(const QString& group, const QString& key, const QVariant& value) {
    const QVariant plain = portal::plainValue(value);
    if (group == kGnomeInterface && key == u"enable-animations") {
        setReduceMotion(!plain.toBool());
    } else if (group == kGnomeAccessibility && key == u"high-contrast") {
        gnomeHighContrast_ = plain.toBool();
        setReduceTransparency(gnomeHighContrast_ || portalHighContrast_);
    } else if (group == kAppearance && key == u"contrast") {
        portalHighContrast_ = plain.toUInt() == 1;
        setReduceTransparency(gnomeHighContrast_ || portalHighContrast_);
    }
}

} // namespace tamrel

#include "moc_PortalDesktopSettings.cpp"
