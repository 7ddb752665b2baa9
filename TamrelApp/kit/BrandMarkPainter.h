#pragma once

#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tamrel {

// Paints the logo artwork for a theme (stored name) and colour scheme, stretched to the item.
// Painted from the artwork kept in memory, so no window keeps a texture of its own for it.
class BrandMarkPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString theme MEMBER theme_ WRITE setTheme NOTIFY artworkChanged)
    Q_PROPERTY(bool dark MEMBER dark_ WRITE setDark NOTIFY artworkChanged)

public:
    explicit BrandMarkPainter(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;
    void setTheme(const QString& theme);
    void setDark(bool dark);

signals:
    void artworkChanged();

private:
    QString theme_;
    bool dark_ = false;
};

} // namespace tamrel
