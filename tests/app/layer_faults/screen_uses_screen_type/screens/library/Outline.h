/*
 * Declares a QML singleton whose static call turns a size into a string.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tamrel {

class Outline : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    Q_INVOKABLE static QString path(qreal width, qreal height);
};

} // namespace tamrel
