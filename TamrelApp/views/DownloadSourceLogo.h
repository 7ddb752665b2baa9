#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tamrel {

// The logo the application carries for a download source, drawn in its own colours, scaled to fit
// the item and clipped to a rounded square. `hasLogo` says whether there is one for `sourceId`;
// without one the item draws nothing and the badge shows its symbol instead.
class DownloadSourceLogo : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString sourceId READ sourceId WRITE setSourceId NOTIFY sourceIdChanged)
    Q_PROPERTY(bool hasLogo READ hasLogo NOTIFY sourceIdChanged)
    Q_PROPERTY(
        qreal cornerRadius READ cornerRadius WRITE setCornerRadius NOTIFY cornerRadiusChanged)

public:
    explicit DownloadSourceLogo(QQuickItem* parent = nullptr);

    QString sourceId() const { return sourceId_; }
    void setSourceId(const QString& id);
    bool hasLogo() const { return !logo_.isNull(); }
    qreal cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(qreal radius);

    void paint(QPainter* painter) override;

signals:
    void sourceIdChanged();
    void cornerRadiusChanged();

private:
    QString sourceId_;
    QImage logo_;
    qreal cornerRadius_ = 0;
};

} // namespace tamrel
