#pragma once

#include <QObject>

namespace tamrel {

// Whether the desktop, or a window, shows light or dark colours.
enum class ColorScheme { light, dark };

// The colour scheme the desktop currently shows. Tests give a fixed or switchable one.
class SystemColorScheme : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual ColorScheme scheme() const = 0;

signals:
    void schemeChanged();
};

// A scheme that changes only when told to: for tests, and where no desktop answers.
class FixedColorScheme final : public SystemColorScheme {
    Q_OBJECT

public:
    explicit FixedColorScheme(ColorScheme scheme = ColorScheme::light, QObject* parent = nullptr)
        : SystemColorScheme(parent), scheme_(scheme) {}

    ColorScheme scheme() const override { return scheme_; }

    void setScheme(ColorScheme scheme) {
        if (scheme_ == scheme)
            return;
        scheme_ = scheme;
        emit schemeChanged();
    }

private:
    ColorScheme scheme_;
};

} // namespace tamrel
