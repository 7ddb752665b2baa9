#include "views/SourceLogos.h"

#include <QImageReader>
#include <algorithm>
#include <cmath>

namespace tamrel {

namespace {

const QString kResourceFolder = QStringLiteral(":/Tamrel/assets/SourceLogos");

// `size` reduced proportionally so that its longer side is at most the logo maximum.
QSize reduced(QSize size) {
    const int longer = std::max(size.width(), size.height());
    if (longer <= kSourceLogoMaximumSide)
        return size;
    const double scale = double(kSourceLogoMaximumSide) / longer;
    return {std::max(1, int(std::lround(size.width() * scale))),
            std::max(1, int(std::lround(size.height() * scale)))};
}

} // namespace

QImage loadSourceLogo(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true); // EXIF orientation
    const QSize stored = reader.size();
    if (stored.isValid())
        reader.setScaledSize(reduced(stored)); // applied before the orientation; proportions hold
    QImage image = reader.read();
    if (image.isNull())
        return {};
    const QSize fitting = reduced(image.size());
    if (fitting != image.size()) // a format that did not report its size up front
        image = image.scaled(fitting, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

std::map<std::string, QImage> loadSourceLogos(const QString& folder) {
    std::map<std::string, QImage> logos;
    for (const auto& [id, file] : kSourceLogoFiles) {
        QImage logo = loadSourceLogo(folder + QLatin1Char('/') + QLatin1String(file));
        if (!logo.isNull())
            logos.emplace(id, std::move(logo));
    }
    return logos;
}

const std::map<std::string, QImage>& sourceLogos() {
    static const std::map<std::string, QImage> logos = loadSourceLogos(kResourceFolder);
    return logos;
}

} // namespace tamrel
