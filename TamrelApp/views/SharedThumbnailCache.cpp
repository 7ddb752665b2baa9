#include "views/SharedThumbnailCache.h"

#include "common/OpenedFile.h"
#include "common/Paths.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QImageReader>
#include <QUrl>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace tamrel {
namespace {

struct CacheSize {
    const char* folder;
    int side;
};
constexpr CacheSize kSizes[] = {
    {"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};

QByteArray fileUri(const QString& path) {
    return QUrl::fromLocalFile(path).toEncoded();
}

// Far more than a 1024-pixel PNG takes, compressed or not (1024 × 1024 × 4 bytes and a margin).
constexpr qint64 kLargestEntry = 5 << 20;

// The bytes of a cache entry, when it is a regular file of bounded size. The cache is written by
// other programs: an entry is opened without following a link or blocking, so a pipe, device or
// link planted there is skipped instead of holding the thread that asked (and Quit with it).
std::optional<QByteArray> readEntry(const std::string& path) {
    OpenedFile file;
    try {
        file = openWithoutFollowing(path);
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    if (!file.isRegular() || file.info.st_size > kLargestEntry)
        return std::nullopt;
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(file.info.st_size));
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count = ::read(file.fd.get(), bytes.data() + filled,
                                     static_cast<std::size_t>(bytes.size() - filled));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return std::nullopt; // unreadable, or shrunk while read
        filled += count;
    }
    return bytes;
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
    const QString modified = QString::number(static_cast<long long>(std::floor(key.modifiedAt)));
    for (const CacheSize& size : kSizes) {
        if (size.side < key.pixels)
            continue;
        const auto bytes =
            readEntry((root_ + '/' + QLatin1String(size.folder) + '/' + name).toStdString());
        if (!bytes)
            continue;
        QBuffer buffer;
        buffer.setData(*bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        // Written by other programs: nothing larger than the largest cache size is decoded.
        if (!reader.canRead() || reader.size().width() > 1024 || reader.size().height() > 1024)
            continue;
        QImage image = reader.read();
        // The text keys are known once the picture has been read.
        if (image.isNull() || image.text(QStringLiteral("Thumb::URI")) != uri ||
            image.text(QStringLiteral("Thumb::MTime")) != modified)
            continue;
        if (image.width() > key.pixels || image.height() > key.pixels)
            image =
                image.scaled(key.pixels, key.pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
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
