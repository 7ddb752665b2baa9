/*
 * Maps a theme and scheme to one of three logo artworks, then to its name, resource path or
 * decoded image. Both the path and the image fall back to the dark artwork, but by different
 * tests: the path needs only an existing file, the image one that decodes. Decoded images stay in
 * memory for the life of the process.
 */
#include "kit/BrandArtwork.h"

#include <QFile>
#include <QImageReader>
#include <map>
#include <mutex>

namespace tamrel {

namespace {

QString resourcePath(BrandArtwork artwork) {
    return QStringLiteral(":/Tamrel/assets/branding/") + brandArtworkName(artwork) +
           QStringLiteral(".png");
}

// The artwork is PNG: read as such, without asking every image plugin first, which loads them
// all (and their libraries) before the window's first frame.
QImage readPng(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

const QImage& originalImage() {
    static const QImage image = readPng(resourcePath(BrandArtwork::dark));
    return image;
}

} // namespace

BrandArtwork resolveBrandArtwork(QStringView theme, bool dark) {
    // Darkness is tested first, so lilac in a dark scheme also gets the dark artwork.
    if (theme == u"midnight" || dark)
        return BrandArtwork::dark;
    return theme == u"lilac" ? BrandArtwork::lilacLight : BrandArtwork::minimalLight;
}

QString brandArtworkName(BrandArtwork artwork) {
    switch (artwork) {
    case BrandArtwork::dark:
        return QStringLiteral("TamrelLogo");
    case BrandArtwork::minimalLight:
        return QStringLiteral("TamrelLogo-Light");
    case BrandArtwork::lilacLight:
        return QStringLiteral("TamrelLogo-Lilac");
    }
    return QStringLiteral("TamrelLogo");
}

QString brandArtworkPath(BrandArtwork artwork) {
    const QString path = resourcePath(artwork);
    if (QFile::exists(path))
        return path;
    const QString original = resourcePath(BrandArtwork::dark);
    return QFile::exists(original) ? original : QString();
}

QImage brandArtworkImage(BrandArtwork artwork) {
    static std::mutex mutex;
    static std::map<BrandArtwork, QImage> images;
    // Held while decoding too, so two threads asking at once do not load the same artwork twice.
    const std::lock_guard lock(mutex);
    if (const auto found = images.find(artwork); found != images.end())
        return found->second;
    // The dark artwork skips this read, as originalImage() decodes it once and shares it with the
    // fallback.
    QImage image = artwork == BrandArtwork::dark ? QImage() : readPng(resourcePath(artwork));
    if (image.isNull())
        image = originalImage();
    // A fallback or empty result is kept as well, so a failed load is not tried again.
    images.emplace(artwork, image);
    return image;
}

} // namespace tamrel
