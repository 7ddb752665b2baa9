#pragma once

#include <QFont>
#include <QGuiApplication>

namespace tamrel::test {

// Sets the application's font, as a desktop font setting does, for the life of the object; make
// it before the views, which read the size as they are made.
class DesktopFontSize {
public:
    explicit DesktopFontSize(double points) : before_(QGuiApplication::font()) {
        QFont font = before_;
        font.setPointSizeF(points);
        QGuiApplication::setFont(font);
    }
    ~DesktopFontSize() { QGuiApplication::setFont(before_); }
    DesktopFontSize(const DesktopFontSize&) = delete;
    DesktopFontSize& operator=(const DesktopFontSize&) = delete;

private:
    QFont before_;
};

} // namespace tamrel::test
