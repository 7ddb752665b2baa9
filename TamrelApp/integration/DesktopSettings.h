#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tamrel {

// The desktop's accessibility settings that the design kit honours: Reduce Motion (state changes
// without animation) and Reduce Transparency (opaque fills, no glows). Views read the singleton
// `DesktopSettings`; the application attaches the desktop's own settings, tests a fake.
class DesktopSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    QML_UNCREATABLE("Tamrel attaches the desktop's settings.")
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool reduceTransparency READ reduceTransparency NOTIFY reduceTransparencyChanged)

public:
    // No default constructor: QML must make the singleton through create().
    explicit DesktopSettings(QObject* parent);

    bool reduceMotion() const { return reduceMotion_; }
    bool reduceTransparency() const { return reduceTransparency_; }

    // Makes `settings` the one that views of `engine` read; the caller keeps ownership. Without
    // one, the engine reads the desktop's settings through the settings portal.
    static void attach(QQmlEngine& engine, DesktopSettings* settings);
    static DesktopSettings* create(QQmlEngine* engine, QJSEngine* scriptEngine);

signals:
    void reduceMotionChanged();
    void reduceTransparencyChanged();

protected:
    void setReduceMotion(bool reduce);
    void setReduceTransparency(bool reduce);

private:
    bool reduceMotion_ = false;
    bool reduceTransparency_ = false;
};

} // namespace tamrel
