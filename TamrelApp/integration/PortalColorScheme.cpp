#include "integration/PortalColorScheme.h"

#include "integration/PortalSettings.h"

#include <QGuiApplication>
#include <QPalette>

namespace tamrel {

namespace {

const QString kGroup = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
constexpr int kReadTimeoutMs = 2000;

} // namespace

PortalColorScheme::PortalColorScheme(QObject* parent) : SystemColorScheme(parent) {
    if (!portal::watchChanges(this, SLOT(settingChanged(QString, QString, QDBusVariant))))
        return;
    portal::read(
        this, kGroup, kKey, [this](const QVariant& value) { apply(fromPortalValue(value)); },
        kReadTimeoutMs);
}

ColorScheme PortalColorScheme::scheme() const {
    if (portalScheme_)
        return *portalScheme_;
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}

std::optional<ColorScheme> PortalColorScheme::fromPortalValue(const QVariant& value) {
    bool ok = false;
    const uint preference = value.toUInt(&ok);
    if (!ok)
        return std::nullopt;
    if (preference == 1)
        return ColorScheme::dark;
    if (preference == 2)
        return ColorScheme::light;
    return std::nullopt;
}

void PortalColorScheme::settingChanged(const QString& group, const QString& key,
                                       const QDBusVariant& value) {
    if (group == kGroup && key == kKey)
        apply(fromPortalValue(portal::plainValue(value.variant())));
}

void PortalColorScheme::apply(std::optional<ColorScheme> scheme) {
    const ColorScheme before = this->scheme();
    portalScheme_ = scheme;
    if (this->scheme() != before)
        emit schemeChanged();
}

} // namespace tamrel

#include "moc_PortalColorScheme.cpp"
