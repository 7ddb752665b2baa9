#pragma once

#include "integration/SystemColorScheme.h"

#include <QColor>
#include <QString>
#include <array>
#include <optional>

namespace tamrel {

// The three visual themes, in the order the settings list them.
enum class AppTheme { minimal, lilac, midnight };

inline constexpr std::array<AppTheme, 3> kAllThemes = {AppTheme::minimal, AppTheme::lilac,
                                                       AppTheme::midnight};

// The eight colour roles every themed view asks for, resolved for one colour scheme.
struct ThemeRoles {
    QColor background;
    QColor surface;
    QColor sidebar;
    QColor accent;
    QColor onAccent;
    QColor text;
    QColor secondaryText;
    QColor border;

    bool operator==(const ThemeRoles&) const = default;
};

// The fixed colours a theme shows itself with on its choice card, whatever the window's scheme.
struct PreviewPalette {
    QColor background;
    QColor surface;
    QColor sidebar;
    QColor accent;
    QColor text;
    QColor secondaryText;
    QColor border;
    std::array<QColor, 6> decorative;
};

QString themeRawValue(AppTheme theme);

// The theme named exactly by `raw` (case-sensitive, untrimmed), or none.
std::optional<AppTheme> themeFromRawValue(const QString& raw);

// The theme in force for a saved choice: an unknown text gives `minimal`.
AppTheme themeInForce(const QString& choice);

// Midnight is always dark; otherwise "light" and "dark" decide, and any other appearance text
// follows the system.
ColorScheme resolvedColorScheme(AppTheme theme, const QString& appearance,
                                ColorScheme systemScheme);

ThemeRoles themeRoles(AppTheme theme, ColorScheme scheme);

// Six fixed colours for category tints and badges, the same in light and dark.
std::array<QColor, 6> decorativeColors(AppTheme theme);

PreviewPalette previewPalette(AppTheme theme);

} // namespace tamrel
