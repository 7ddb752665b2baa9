/*
 * Holds the themes' colour tables and the rules that pick from them. A saved name becomes a theme
 * through themeInForce, resolvedColorScheme settles light or dark, and themeRoles turns the
 * matching table row into QColors. Decorative colours depend on the theme alone, and
 * previewPalette combines them with the light roles. The functions keep no state, so equal
 * arguments give equal colours.
 */
#include "kit/AppTheme.h"

namespace tamrel {

namespace {

// The tables below are filled by position, so reordering these fields would silently swap colours.
struct RoleValues {
    QRgb background, surface, sidebar, accent, onAccent, text, secondaryText, border;
};

// The light schemes' secondary text stays readable on the accent tints a selection or a key hint
// lays over the window's glow, not only on plain grounds.
constexpr RoleValues kMinimalLight{0xf7f9fc, 0xffffff, 0xf7f9fc, 0x0861f2,
                                   0xffffff, 0x1c1e21, 0x565c65, 0xd9e0ea};
constexpr RoleValues kMinimalDark{0x141820, 0x24282e, 0x202429, 0x86b7ff,
                                  0x0c2346, 0xf0f2f4, 0xb5bec5, 0x434b53};
constexpr RoleValues kLilacLight{0xfaf9fd, 0xffffff, 0xf4f1fa, 0x7957c7,
                                 0xffffff, 0x2e2638, 0x61566e, 0xddd3eb};
constexpr RoleValues kLilacDark{0x191722, 0x2a2536, 0x211e2c, 0xc3a7f0,
                                0x23182f, 0xf2edf8, 0xc0b5ce, 0x51465f};
// Midnight has one fixed set for every scheme.
constexpr RoleValues kMidnight{0x11151e, 0x1d2432, 0x171d28, 0xb9b2ff,
                               0x1a1730, 0xf0f2fa, 0xb6bed2, 0x475069};

// The table values are written as 0xRRGGBB without alpha. Building from the three channels gives
// an opaque colour: 0x0861f2 becomes red 8, green 97, blue 242.
QColor rgb(QRgb value) {
    return QColor::fromRgb(qRed(value), qGreen(value), qBlue(value));
}

const RoleValues& values(AppTheme theme, ColorScheme scheme) {
    const bool dark = scheme == ColorScheme::dark;
    switch (theme) {
    case AppTheme::minimal:
        return dark ? kMinimalDark : kMinimalLight;
    case AppTheme::lilac:
        return dark ? kLilacDark : kLilacLight;
    case AppTheme::midnight:
        return kMidnight;
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // when a new theme lacks a case.
    return kMinimalLight;
}

} // namespace

QString themeRawValue(AppTheme theme) {
    switch (theme) {
    case AppTheme::minimal:
        return QStringLiteral("minimal");
    case AppTheme::lilac:
        return QStringLiteral("lilac");
    case AppTheme::midnight:
        return QStringLiteral("midnight");
    }
    return QStringLiteral("minimal");
}

// Compares with themeRawValue's own texts, so each name is spelled in one place. "Lilac" with a
// capital matches nothing, and themeInForce then gives minimal.
std::optional<AppTheme> themeFromRawValue(const QString& raw) {
    for (AppTheme theme : kAllThemes)
        if (themeRawValue(theme) == raw)
            return theme;
    return std::nullopt;
}

AppTheme themeInForce(const QString& choice) {
    return themeFromRawValue(choice).value_or(AppTheme::minimal);
}

ColorScheme resolvedColorScheme(AppTheme theme, const QString& appearance,
                                ColorScheme systemScheme) {
    // Tested before the appearance, so midnight stays dark even when "light" is chosen.
    if (theme == AppTheme::midnight)
        return ColorScheme::dark;
    if (appearance == QLatin1String("light"))
        return ColorScheme::light;
    if (appearance == QLatin1String("dark"))
        return ColorScheme::dark;
    return systemScheme;
}

ThemeRoles themeRoles(AppTheme theme, ColorScheme scheme) {
    const RoleValues& v = values(theme, scheme);
    // Filled in the order of the ThemeRoles fields; all are QColors, so a swapped pair would still
    // compile.
    return {rgb(v.background), rgb(v.surface), rgb(v.sidebar),       rgb(v.accent),
            rgb(v.onAccent),   rgb(v.text),    rgb(v.secondaryText), rgb(v.border)};
}

std::array<QColor, 6> decorativeColors(AppTheme theme) {
    // This local array hides the values() function above. It starts zeroed, so a theme without a
    // case would give six blacks.
    std::array<QRgb, 6> values{};
    switch (theme) {
    case AppTheme::minimal:
        values = {0x5d8fe3, 0x4288e8, 0x7895c8, 0x4a90af, 0x8392b2, 0x747ec6};
        break;
    case AppTheme::lilac:
        values = {0xa48bdf, 0x89a4e8, 0xd99ab7, 0x87b7aa, 0xd2b481, 0xb58ccc};
        break;
    case AppTheme::midnight:
        values = {0xa89cf1, 0x7eacec, 0xdfa58a, 0x7ac2ae, 0xd6ba76, 0xd194b8};
        break;
    }
    std::array<QColor, 6> colors;
    for (std::size_t i = 0; i < values.size(); ++i)
        colors[i] = rgb(values[i]);
    return colors;
}

PreviewPalette previewPalette(AppTheme theme) {
    // The card shows the light colours (midnight's fixed ones), never the window's scheme.
    const ThemeRoles roles = themeRoles(theme, ColorScheme::light);
    // onAccent is left out because PreviewPalette has no such field; the rest must follow that
    // struct's order.
    return {roles.background, roles.surface,       roles.sidebar, roles.accent,
            roles.text,       roles.secondaryText, roles.border,  decorativeColors(theme)};
}

} // namespace tamrel
