/*
 * Loads and paints one file's picture while the cache lookup stays off the GUI thread. Changes of
 * file, size, scale, scene or visibility lead to restart, which clears the old state, looks in the
 * cache on a pool thread and, on a miss, arms a timer that leads to requestRender. Answers return
 * through postToMainThread and end in apply. The stages share generation_: clear raises it, so a
 * callback holding an older number does nothing.
 */
#include "views/FileThumbnailImage.h"

#include "model/MainThread.h"
#include "views/ThumbnailService.h"

#include <QPainter>
#include <QPointer>
#include <QQuickWindow>
#include <QThreadPool>

namespace tamrel {

FileThumbnailImage::FileThumbnailImage(QQuickItem* parent) : QQuickPaintedItem(parent) {
    delay_.setSingleShot(true);
    delay_.setTimerType(Qt::PreciseTimer);
    delay_.setInterval(kRenderDelayMilliseconds);
    setAntialiasing(true);
}

FileThumbnailImage::~FileThumbnailImage() {
    ++generation_;
    // A ticket is held only while a render is outstanding, because apply resets it when the answer
    // arrives.
    if (ticket_ && loader_)
        loader_->cancel(*ticket_);
}

void FileThumbnailImage::setPath(const QString& path) {
    if (path_ == path)
        return;
    path_ = path;
    emit pathChanged();
    restart();
}

void FileThumbnailImage::setModifiedAt(double modifiedAt) {
    if (modifiedAt_ == modifiedAt)
        return;
    modifiedAt_ = modifiedAt;
    emit modifiedAtChanged();
    restart();
}

void FileThumbnailImage::setByteCount(qint64 byteCount) {
    if (byteCount_ == byteCount)
        return;
    byteCount_ = byteCount;
    emit byteCountChanged();
    restart();
}

void FileThumbnailImage::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Moving the item without resizing it does not change the pixels needed, so the picture is
    // kept.
    if (newGeometry.size() != oldGeometry.size())
        restart();
}

void FileThumbnailImage::itemChange(ItemChange change, const ItemChangeData& value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged ||
        change == ItemDevicePixelRatioHasChanged)
        restart();
}

void FileThumbnailImage::componentComplete() {
    // The base call has to come first, since it makes isComponentComplete true. Setters that ran
    // while QML was still creating the item stopped at that check in restart, so this is where the
    // first load can begin.
    QQuickPaintedItem::componentComplete();
    restart();
}

void FileThumbnailImage::clear() {
    // Raised first, so callbacks already on their way for the old key no longer match.
    ++generation_;
    delay_.stop();
    // A timer stopped before it fired still has its connection. Left in place, it would run for
    // the old generation the next time the timer fires.
    disconnect(&delay_, nullptr, this, nullptr);
    if (ticket_ && loader_)
        loader_->cancel(*ticket_);
    ticket_.reset();
    setLoading(false);
    if (!image_.isNull()) {
        image_ = QImage();
        emit hasImageChanged();
        update();
    }
}

// One load per key: a changed file, size, scale or visibility starts afresh.
void FileThumbnailImage::restart() {
    clear();
    if (!isComponentComplete())
        return;
    const double scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // The shorter side decides: an item of 40 by 60 passes 40 along with the screen's scale.
    const int pixels = thumbnailPixels(std::min(width(), height()), scale);
    if (pixels != pixels_) {
        pixels_ = pixels;
        emit pixelsChanged();
    }
    // Checked after pixels_ is updated, so the property stays current even when nothing is loaded.
    // An item that is hidden, has no area or is in no window starts no work.
    if (path_.isEmpty() || !window() || !isVisible() || width() <= 0 || height() <= 0)
        return;
    if (!loader_)
        loader_ = ThumbnailService::shared();

    const quint64 generation = generation_;
    // The modification time and byte count are part of the key, so a file changed in place is not
    // looked up under its old key.
    const FileThumbnailKey key{path_.toStdString(), modifiedAt_, byteCount_, pixels_};
    setLoading(true);
    // The cache lookup tests the file on disk, so it runs off the GUI thread too.
    QPointer<FileThumbnailImage> self(this);
    // The task holds its own reference, which keeps the loader alive if the item is destroyed
    // during the lookup. The item itself is touched only back on the main thread, after self and
    // the generation are checked.
    std::shared_ptr<ThumbnailLoader> loader = loader_;
    QThreadPool::globalInstance()->start([self, loader, key, generation] {
        SharedThumbnail cached = loader->cachedImage(key);
        postToMainThread([self, generation, cached] {
            if (!self || self->generation_ != generation)
                return;
            if (cached) {
                self->apply(generation, cached);
                return;
            }
            // The raw pointer in the lambda is sound because the item is also the connection's
            // context: Qt drops the connection when the item is destroyed.
            connect(&self->delay_, &QTimer::timeout, self,
                    [self = self.data(), generation] { self->requestRender(generation); });
            self->delay_.start();
        });
    });
}

void FileThumbnailImage::requestRender(quint64 generation) {
    // Each connection serves one firing; the next cache miss makes a new one with its own
    // generation.
    disconnect(&delay_, nullptr, this, nullptr);
    if (generation != generation_)
        return;
    QPointer<FileThumbnailImage> self(this);
    const FileThumbnailKey key{path_.toStdString(), modifiedAt_, byteCount_, pixels_};
    ticket_ = loader_->image(key, [self, generation](SharedThumbnail thumbnail) {
        postToMainThread([self, generation, thumbnail] {
            if (self && self->generation_ == generation)
                self->apply(generation, thumbnail);
        });
    });
}

void FileThumbnailImage::apply(quint64 generation, const SharedThumbnail& thumbnail) {
    if (generation != generation_)
        return;
    ticket_.reset();
    setLoading(false);
    QImage image = ThumbnailService::imageOf(thumbnail);
    // Replacing one picture with another leaves hasImage as it was, so the signal is sent only
    // when the item gains or loses a picture. The repaint is needed either way.
    const bool had = !image_.isNull();
    image_ = image;
    if (had != !image_.isNull())
        emit hasImageChanged();
    update();
}

void FileThumbnailImage::setLoading(bool loading) {
    if (loading_ == loading)
        return;
    loading_ = loading;
    emit loadingChanged();
}

void FileThumbnailImage::paint(QPainter* painter) {
    if (image_.isNull())
        return;
    // Fits the whole picture and centres it: an image of 200 by 100 in an item of 100 by 100 is
    // drawn 100 by 50, starting 25 from the top.
    QSizeF fitted = QSizeF(image_.size()).scaled(QSizeF(width(), height()), Qt::KeepAspectRatio);
    QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                  fitted);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, image_);
}

} // namespace tamrel

#include "moc_FileThumbnailImage.cpp"
