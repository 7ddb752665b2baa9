#include "integration/TrayIcon.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPixmap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

namespace tamrel {

TrayIcon::TrayIcon(QQmlEngine& engine, Actions actions, QObject* parent)
    : QObject(parent), engine_(engine), actions_(std::move(actions)) {
    icon_.setToolTip(QStringLiteral("Tamrel"));
    connect(&icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
                    togglePopup();
            });
    icon_.show();
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::isAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::setImage(const QImage& image) {
    icon_.setIcon(QIcon(QPixmap::fromImage(image)));
}

bool TrayIcon::isPopupVisible() const {
    QQuickWindow* window = popupWindow();
    return window && window->isVisible();
}

QQuickWindow* TrayIcon::popupWindow() const {
    return qobject_cast<QQuickWindow*>(popup_.get());
}

QQuickWindow* TrayIcon::popup() {
    if (!popup_) {
        QQmlComponent component(&engine_,
                                QUrl(QStringLiteral("qrc:/Tamrel/integration/TrayMenu.qml")));
        // Qt crashes when asked to create from a component that failed to load.
        if (!component.isError())
            popup_.reset(component.createWithInitialProperties(
                {{QStringLiteral("tray"), QVariant::fromValue(static_cast<QObject*>(this))}}));
        if (!popup_)
            qWarning("Tamrel: the tray menu could not be created: %s",
                     qPrintable(component.errorString()));
    }
    return qobject_cast<QQuickWindow*>(popup_.get());
}

void TrayIcon::togglePopup() {
    if (isPopupVisible()) {
        hidePopup();
        return;
    }
    QQuickWindow* window = popup();
    if (!window)
        return;
    // Below the icon where the desktop says where it is, else at the pointer; kept on screen.
    const QRect iconArea = icon_.geometry();
    QPoint anchor = iconArea.isValid() ? iconArea.bottomLeft() : QCursor::pos();
    if (QScreen* screen = QGuiApplication::screenAt(anchor)) {
        const QRect available = screen->availableGeometry();
        anchor.setX(std::clamp(anchor.x(), available.left(),
                               std::max(available.left(), available.right() - window->width())));
        anchor.setY(std::clamp(anchor.y(), available.top(),
                               std::max(available.top(), available.bottom() - window->height())));
    }
    window->setPosition(anchor);
    window->show();
    window->raise();
    window->requestActivate();
}

void TrayIcon::hidePopup() {
    if (auto* window = qobject_cast<QQuickWindow*>(popup_.get()))
        window->hide();
}

void TrayIcon::openMain() {
    hidePopup();
    if (actions_.openMain)
        actions_.openMain();
}

void TrayIcon::search() {
    hidePopup();
    if (actions_.search)
        actions_.search();
}

void TrayIcon::quit() {
    hidePopup();
    if (actions_.quit)
        actions_.quit();
}

} // namespace tamrel

#include "moc_TrayIcon.cpp"
