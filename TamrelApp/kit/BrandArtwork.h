#pragma once

#include <QImage>
#include <QString>
#include <QStringView>
#include <array>

namespace tamrel {

// Tamrel's logo exists in three artworks: one for dark surroundings and a light one each for
// the minimal and the lilac theme.
enum class BrandArtwork { dark, minimalLight, lilacLight };

inline constexpr std::array<BrandArtwork, 3> kAllBrandArtworks = {
    BrandArtwork::dark, BrandArtwork::minimalLight, BrandArtwork::lilacLight};

// The artwork for a theme (its stored name; an unknown name counts as minimal) in a light or
// dark colour scheme. Midnight and every dark scheme use the dark artwork.
BrandArtwork resolveBrandArtwork(QStringView theme, bool dark);

// The resource name: "TamrelLogo", "TamrelLogo-Light" or "TamrelLogo-Lilac".
QString brandArtworkName(BrandArtwork artwork);

// The resource path (":/Tamrel/assets/branding/<name>.png") that holds the artwork, falling back
// to the dark artwork's path when a light one is missing; empty when none exists.
QString brandArtworkPath(BrandArtwork artwork);

// The artwork's image, loaded once: a light artwork that is missing or does not load falls back
// to the dark one, and that to an empty image.
QImage brandArtworkImage(BrandArtwork artwork);

} // namespace tamrel
