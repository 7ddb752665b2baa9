#pragma once

#include "desktop/ThumbnailLoader.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace tamrel {

// The picture of one file, loaded lazily through the shared thumbnail loader at the exact pixel
// size the item covers. A cached answer shows at once; otherwise the item waits 0.06 seconds and
// asks for a render only if it is still there, so rows scrolled past quickly start none. Every
// answer is applied only while its request is current. `hasImage` is false while there is no
// picture (the view then shows the file kind's symbol).
class FileThumbnailImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(double modifiedAt READ modifiedAt WRITE setModifiedAt NOTIFY modifiedAtChanged)
    Q_PROPERTY(double byteCount READ byteCountValue WRITE setByteCountValue NOTIFY byteCountChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY hasImageChanged)
    Q_PROPERTY(int pixels READ pixels NOTIFY pixelsChanged)
    // A picture was asked for and has not arrived (or been refused) yet.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    static constexpr int kRenderDelayMilliseconds = 60;

    explicit FileThumbnailImage(QQuickItem* parent = nullptr);
    ~FileThumbnailImage() override;

    QString path() const { return path_; }
    void setPath(const QString& path);
    double modifiedAt() const { return modifiedAt_; }
    void setModifiedAt(double modifiedAt);
    qint64 byteCount() const { return byteCount_; }
    void setByteCount(qint64 byteCount);
    // QML has no 64-bit integers: sizes pass as numbers.
    double byteCountValue() const { return static_cast<double>(byteCount_); }
    void setByteCountValue(double byteCount) { setByteCount(static_cast<qint64>(byteCount)); }
    bool hasImage() const { return !image_.isNull(); }
    // The pixel side asked for: the item's size at the screen's scale, 1 … 640.
    int pixels() const { return pixels_; }
    bool loading() const { return loading_; }

    void paint(QPainter* painter) override;

signals:
    void pathChanged();
    void modifiedAtChanged();
    void byteCountChanged();
    void hasImageChanged();
    void pixelsChanged();
    void loadingChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void componentComplete() override;

private:
    void restart();
    void clear();
    void requestRender(quint64 generation);
    void apply(quint64 generation, const SharedThumbnail& thumbnail);
    void setLoading(bool loading);

    QString path_;
    double modifiedAt_ = 0;
    qint64 byteCount_ = 0;
    int pixels_ = 0;
    bool loading_ = false;
    QImage image_;
    std::shared_ptr<ThumbnailLoader> loader_;
    std::optional<ThumbnailLoader::Ticket> ticket_;
    quint64 generation_ = 0;
    QTimer delay_;
};

} // namespace tamrel
