/*
 * Converts the held record's fields to Qt values anew on each read; nothing is cached. Strings
 * pass through text() as UTF-8 and dates through dateTime(), while an absent optional becomes an
 * empty string or an invalid date.
 */
#include "model/FileItem.h"

#include <cmath>

namespace tamrel {

namespace {

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

} // namespace

QDateTime dateTime(Date date) {
    // NaN and infinity have no millisecond value to round to, so they give an invalid date;
    // otherwise seconds become whole milliseconds, 1.5 giving 1500.
    if (!std::isfinite(date))
        return {};
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(date * 1000.0)),
                                          Qt::UTC);
}

QString FileItem::path() const {
    return text(record_.path);
}

QString FileItem::name() const {
    return text(record_.name);
}

QString FileItem::kind() const {
    const auto raw = rawValue(record_.kind);
    // The length is passed explicitly, so the raw value needs no terminating zero.
    return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}

QDateTime FileItem::createdAt() const {
    return dateTime(record_.createdAt);
}

QDateTime FileItem::modifiedAt() const {
    return dateTime(record_.modifiedAt);
}

QDateTime FileItem::indexedAt() const {
    return dateTime(record_.indexedAt);
}

QString FileItem::contentStatus() const {
    return text(record_.contentStatus.str());
}

QString FileItem::sourceURL() const {
    return text(record_.sourceURL().value_or(std::string()));
}

QDateTime FileItem::downloadedAt() const {
    return record_.downloadedAt() ? dateTime(*record_.downloadedAt()) : QDateTime();
}

QString FileItem::sha256() const {
    return text(record_.sha256().value_or(std::string()));
}

QString FileItem::rootPath() const {
    return text(record_.rootPath.str());
}

} // namespace tamrel

#include "moc_FileItem.cpp"
