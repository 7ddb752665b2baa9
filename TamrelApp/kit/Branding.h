#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tamrel {

// Lets views pick the logo artwork for their theme and colour scheme.
class Branding final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The artwork image for `theme` (stored name) in a dark or light scheme, as a qrc: address;
    // empty when no artwork is bundled.
    Q_INVOKABLE QUrl markSource(const QString& theme, bool dark) const;
};

} // namespace tamrel
