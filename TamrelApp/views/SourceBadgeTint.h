#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tamrel {

// The tint of a download source badge for views: SourceBadgeTint.decorativeIndex(id) is the
// position of the theme's decorative colour, or -1 for the accent colour.
class SourceBadgeTint : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE static int decorativeIndex(const QString& id);
};

} // namespace tamrel
