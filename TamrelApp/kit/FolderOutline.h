#pragma once

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tamrel {

// One step of a path: move or line to `to`, a quadratic curve to `to` through `control`, or close.
struct PathStep {
    enum class Kind { move, line, quad, close };
    Kind kind = Kind::move;
    QPointF to;
    QPointF control;

    bool operator==(const PathStep&) const = default;
};

// The silhouette of a folder whose tab rises above its body on the left, in a rectangle of
// `size` with the origin at its top left. The corners and the tab's height are 15 % of the height.
std::vector<PathStep> folderOutline(QSizeF size);

// The steps as SVG path data, for QtQuick.Shapes' PathSvg.
QString svgPathData(const std::vector<PathStep>& steps);

// The folder silhouette for views: FolderOutline.svgPath(width, height).
class FolderOutline : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static QString svgPath(qreal width, qreal height);
};

} // namespace tamrel
