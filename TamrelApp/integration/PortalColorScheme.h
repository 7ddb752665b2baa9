#pragma once

#include "integration/SystemColorScheme.h"

#include <QDBusVariant>
#include <QVariant>
#include <optional>

namespace tamrel {

// The desktop's colour scheme as the freedesktop appearance portal reports it, followed live.
// Until the portal answers (or where there is none) the application palette's lightness decides.
class PortalColorScheme final : public SystemColorScheme {
    Q_OBJECT

public:
    explicit PortalColorScheme(QObject* parent = nullptr);

    ColorScheme scheme() const override;

    // The portal's "color-scheme" value: 1 prefers dark, 2 prefers light, anything else says
    // nothing.
    static std::optional<ColorScheme> fromPortalValue(const QVariant& value);

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void apply(std::optional<ColorScheme> scheme);

    std::optional<ColorScheme> portalScheme_;
};

} // namespace tamrel
