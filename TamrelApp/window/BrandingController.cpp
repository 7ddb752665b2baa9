/*
 * Works out theme and colour scheme, and passes the matching artwork to the icon sink. Themes are
 * stored in resolved form, so comparisons work on the theme in force and not on the raw choice.
 * setTheme and setAppearance only record values; refreshAppearance then computes the scheme and
 * updates the icon.
 */
#include "window/BrandingController.h"

#include "kit/AppTheme.h"

namespace tamrel {

namespace {

bool resolvesDark(const QString& theme, const QString& appearance, bool systemIsDark) {
    return resolvedColorScheme(themeInForce(theme), appearance,
                               systemIsDark ? ColorScheme::dark : ColorScheme::light) ==
           ColorScheme::dark;
}

} // namespace

BrandArtwork BrandingController::artworkFor(const QString& theme, const QString& appearance,
                                            bool systemIsDark) {
    const QString inForce = themeRawValue(themeInForce(theme));
    return resolveBrandArtwork(inForce, resolvesDark(inForce, appearance, systemIsDark));
}

BrandingController::BrandingController(const QString& theme, const QString& appearance,
                                       SystemScheme systemIsDark, IconSink sink, QObject* parent)
    : QObject(parent), theme_(themeRawValue(themeInForce(theme))), appearance_(appearance),
      systemIsDark_(std::move(systemIsDark)), sink_(std::move(sink)) {
    // Without a SystemScheme function the desktop counts as light.
    dark_ = resolvesDark(theme_, appearance_, systemIsDark_ && systemIsDark_());
    applyIcon();
}

void BrandingController::setTheme(const QString& choice) {
    const QString theme = themeRawValue(themeInForce(choice));
    // Two choices that resolve to the same theme are no change. The icon waits for
    // refreshAppearance, so a joint change of theme and appearance updates it once.
    if (theme == theme_)
        return;
    theme_ = theme;
    emit themeChanged();
}

void BrandingController::refreshAppearance() {
    const bool dark = resolvesDark(theme_, appearance_, systemIsDark_ && systemIsDark_());
    if (dark != dark_) {
        dark_ = dark;
        emit darkChanged();
    }
    // Runs even when the scheme stayed the same, since setTheme may have changed the theme.
    applyIcon();
}

void BrandingController::applyIcon() {
    const BrandArtwork artwork = resolveBrandArtwork(theme_, dark_);
    // appliedArtwork_ starts empty and so equals no artwork, which lets the constructor's call
    // through.
    if (appliedArtwork_ == artwork)
        return;
    appliedArtwork_ = artwork;
    if (sink_)
        sink_(artwork, brandArtworkImage(artwork));
}

} // namespace tamrel

#include "moc_BrandingController.cpp"
