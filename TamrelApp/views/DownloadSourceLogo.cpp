/*
 * Looks up the logo for a source id in a table and paints it centred in the item. Changing the id
 * or the corner radius stores the value, signals it and schedules a repaint; paint then works from
 * the stored image.
 */
#include "views/DownloadSourceLogo.h"

#include "views/SourceLogos.h"

#include <QPainter>
#include <QPainterPath>

namespace tamrel {

DownloadSourceLogo::DownloadSourceLogo(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void DownloadSourceLogo::setSourceId(const QString& id) {
    if (id == sourceId_)
        return;
    sourceId_ = id;
    const auto& logos = sourceLogos();
    const auto found = logos.find(id.toStdString());
    // An unknown id gives a null image, which hasLogo and paint both test. It is set before the
    // signal because hasLogo is announced by sourceIdChanged too.
    logo_ = found == logos.end() ? QImage() : found->second;
    emit sourceIdChanged();
    update();
}

void DownloadSourceLogo::setCornerRadius(qreal radius) {
    if (qFuzzyCompare(radius, cornerRadius_))
        return;
    cornerRadius_ = radius;
    emit cornerRadiusChanged();
    update();
}

void DownloadSourceLogo::paint(QPainter* painter) {
    if (logo_.isNull())
        return;
    const QRectF frame(0, 0, width(), height());
    QSizeF fitted = logo_.size();
    // A 200 by 100 logo in a 40 by 40 item becomes 40 by 20 and, once centred, starts 10 below the
    // top.
    fitted.scale(frame.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), fitted);
    target.moveCenter(frame.center());
    QPainterPath clip;
    clip.addRoundedRect(frame, cornerRadius_, cornerRadius_);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setClipPath(clip);
    painter->drawImage(target, logo_);
}

} // namespace tamrel

#include "moc_DownloadSourceLogo.cpp"
