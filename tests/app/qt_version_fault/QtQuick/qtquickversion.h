// Stands in for Qt Quick's own version header: a Qt Quick one patch release on from the one the
// application's reader of Qt's private accessibility data was written for.
#ifndef QT_QTQUICK_VERSION_H
#define QT_QTQUICK_VERSION_H

#define QTQUICK_VERSION_STR "6.4.3"

#define QTQUICK_VERSION 0x060403

#endif // QT_QTQUICK_VERSION_H
