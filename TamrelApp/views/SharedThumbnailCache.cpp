/*
 * Looks up a finished thumbnail for a file in the desktop's shared cache and returns it as tightly
 * described RGBA pixels. The file's path becomes an encoded URI, whose hash names the picture in
 * each size folder; find tries those folders from small to large and checks the picture's own text
 * keys before accepting it. The only state is the root folder, and a miss is an ordinary null
 * result.
 */
#include "views/SharedThumbnailCache.h"

#include "common/Paths.h"

#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>
#include <QUrl>
#include <cmath>
#include <cstring>

namespace tamrel {
namespace {

struct CacheSize {
    const char* folder;
    int side;
};
// Ascending order matters, because find accepts the first match that is large enough. For a
// request of 200 pixels, "normal" is skipped, "large" is tried first, and "x-large" only if that
// fails.
constexpr CacheSize kSizes[] = {
    {"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};

// The same encoded form, with a space written as %20, is both hashed for the file name and
// compared with Thumb::URI, so a change here affects both checks.
QByteArray fileUri(const QString& path) {
    return QUrl::fromLocalFile(path).toEncoded();
}

} // namespace

SharedThumbnailCache::SharedThumbnailCache(QString root) : root_(std::move(root)) {}

QString SharedThumbnailCache::defaultRoot() {
    return QString::fromStdString(paths::join(paths::xdgCacheHome(), "thumbnails"));
}

QString SharedThumbnailCache::fileNameFor(const QString& path) {
    return QString::fromLatin1(
               QCryptographicHash::hash(fileUri(path), QCryptographicHash::Md5).toHex()) +
           QStringLiteral(".png");
}

std::shared_ptr<const ThumbnailPixels>
SharedThumbnailCache::find(const FileThumbnailKey& key) const {
    const QString path = QString::fromStdString(key.path);
    const QString name = fileNameFor(path);
    const QString uri = QString::fromLatin1(fileUri(path));
    // Whole seconds, rounded down, as decimal text to match the stored key: 1700.9 becomes "1700".
    const QString modified = QString::number(static_cast<long long>(std::floor(key.modifiedAt)));
    for (const CacheSize& size : kSizes) {
        // A request above 1024 skips every folder and ends in null.
        if (size.side < key.pixels)
            continue;
        QImageReader reader(root_ + '/' + QLatin1String(size.folder) + '/' + name, "png");
        // Written by other programs: nothing larger than the largest cache size is decoded.
        if (!reader.canRead() || reader.size().width() > 1024 || reader.size().height() > 1024)
            continue;
        QImage image = reader.read();
        // The text keys are known once the picture has been read.
        if (image.isNull() || image.text(QStringLiteral("Thumb::URI")) != uri ||
            image.text(QStringLiteral("Thumb::MTime")) != modified)
            continue;
        // Pictures are only ever shrunk, keeping their proportions: 256 x 128 for a 200 pixel
        // request becomes 200 x 100.
        if (image.width() > key.pixels || image.height() > key.pixels)
            image =
                image.scaled(key.pixels, key.pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Converted after scaling, so the bytes copied below are in R, G, B, A order whatever
        // format the earlier steps left.
        image = image.convertToFormat(QImage::Format_RGBA8888);
        auto pixels = std::make_shared<ThumbnailPixels>();
        pixels->width = image.width();
        pixels->height = image.height();
        pixels->rgba.resize(pixels->bytesPerRow() * static_cast<std::size_t>(pixels->height));
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(pixels->rgba.data() + y * pixels->bytesPerRow(), image.constScanLine(y),
                        pixels->bytesPerRow());
        return pixels;
    }
    return nullptr;
}

} // namespace tamrel
