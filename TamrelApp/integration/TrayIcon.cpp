/*
 * Puts an icon in the desktop's tray and gives it two menus: a QML popup made on first use and a
 * QMenu built in the constructor. The QMenu's commands run openMain, search and quit, which hide
 * the popup and then call the matching callback in `actions_`, if one is set. The tray kind is
 * settled once, at construction, and decides which clicks toggle the popup and whether the icon
 * gets the QMenu. The icon stays out of the tray until setImage brings a picture that is not null.
 */
#include "integration/TrayIcon.h"

#include "integration/DownloadsMenu.h"

#include <QAction>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

namespace tamrel {

TrayIcon::TrayIcon(QQmlEngine& engine, QUrl menu, Actions actions, QObject* parent)
    : TrayIcon(engine, std::move(menu), std::move(actions), desktopKind(), parent) {}

TrayIcon::TrayIcon(QQmlEngine& engine, QUrl menu, Actions actions, Kind kind, QObject* parent)
    : QObject(parent), engine_(engine), menu_(std::move(menu)), actions_(std::move(actions)) {
    icon_.setToolTip(QStringLiteral("Tamrel"));
    connect(&icon_, &QSystemTrayIcon::activated, this,
            [this, kind](QSystemTrayIcon::ActivationReason reason) {
                // Trigger is the plain click. Context, the right button, counts only under XEmbed,
                // where the icon is given no context menu that could open on the same click.
                if (reason == QSystemTrayIcon::Trigger ||
                    (kind == Kind::xembed && reason == QSystemTrayIcon::Context))
                    togglePopup();
            });
    // Fixed texts only: nothing from files reaches this menu, so no "&" needs escaping.
    contextMenu_ = std::make_unique<QMenu>();
    connect(contextMenu_->addAction(QStringLiteral("Open Tamrel")), &QAction::triggered, this,
            &TrayIcon::openMain);
    connect(contextMenu_->addAction(QStringLiteral("Search your files")), &QAction::triggered, this,
            &TrayIcon::search);
    QAction* pause = contextMenu_->addAction(QStringLiteral("Pause scan"));
    connect(pause, &QAction::triggered, this, [this] {
        if (actions_.togglePause)
            actions_.togglePause();
    });
    // Nothing tells this class when the pause state changes, so the entry is brought up to date
    // each time the menu is about to open. Without isPaused it reads "Pause scan"; without
    // canPause it stays enabled.
    connect(contextMenu_.get(), &QMenu::aboutToShow, this, [this, pause] {
        const bool paused = actions_.isPaused && actions_.isPaused();
        pause->setText(paused ? QStringLiteral("Resume scan") : QStringLiteral("Pause scan"));
        pause->setEnabled(!actions_.canPause || actions_.canPause());
    });
    contextMenu_->addSeparator();
    connect(contextMenu_->addAction(QStringLiteral("Quit")), &QAction::triggered, this,
            &TrayIcon::quit);
    // Under an XEmbed tray the toolkit would draw this menu itself, outside the theme and
    // without the downloads: there the right button drops the downloads menu instead.
    if (kind == Kind::statusNotifier)
        icon_.setContextMenu(contextMenu_.get());
}

// Defaulted here because the header only forward-declares QMenu, and its unique_ptr needs the
// complete type to delete it.
TrayIcon::~TrayIcon() = default;

bool TrayIcon::isAvailable() {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

TrayIcon::Kind TrayIcon::desktopKind() {
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(watcher))
        return Kind::xembed;
    QDBusInterface watcherObject(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher, bus);
    // A registered watcher is not enough: without a host nothing draws the icon. A failed read
    // gives an invalid QVariant, whose toBool() is false, so it ends as xembed too.
    return watcherObject.property("IsStatusNotifierHostRegistered").toBool() ? Kind::statusNotifier
                                                                             : Kind::xembed;
}

void TrayIcon::setImage(const QImage& image) {
    icon_.setIcon(QIcon(QPixmap::fromImage(image)));
    // A null image makes a null icon, which leaves a hidden icon hidden; once the icon is visible,
    // later calls only swap the picture.
    if (!icon_.isVisible() && !icon_.icon().isNull())
        icon_.show();
}

bool TrayIcon::isIconShown() const {
    return icon_.isVisible();
}

void TrayIcon::setDownloads(DownloadsMenu* downloads) {
    downloads_ = downloads;
    // A popup that exists already is updated here; one made later gets the pointer from popup() as
    // an initial property.
    if (popup_)
        popup_->setProperty("downloads", QVariant::fromValue(static_cast<QObject*>(downloads)));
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
        QQmlComponent component(&engine_, menu_);
        // Qt crashes when asked to create from a component that failed to load.
        if (!component.isError())
            popup_.reset(component.createWithInitialProperties(
                {{QStringLiteral("tray"), QVariant::fromValue(static_cast<QObject*>(this))},
                 {QStringLiteral("downloads"),
                  QVariant::fromValue(static_cast<QObject*>(downloads_.data()))}}));
        // After a failure `popup_` stays empty, so the next call loads the QML again and can warn
        // again.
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
    // Below the icon where the desktop says where it is, else at the top right of the screen
    // under the pointer; kept on screen.
    const QRect iconArea = icon_.geometry();
    QPoint anchor = iconArea.bottomLeft();
    if (!iconArea.isValid()) {
        const QPoint pointer = QCursor::pos();
        QScreen* screen = QGuiApplication::screenAt(pointer);
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        const QRect available = screen ? screen->availableGeometry() : QRect(pointer, pointer);
        // The window's right edge meets the screen's: with an available area from x 0 to 1919 and
        // a window 358 wide, x becomes 1919 - 358 = 1561.
        anchor = QPoint(available.right() - window->width(), available.top());
    }
    if (QScreen* screen = QGuiApplication::screenAt(anchor)) {
        const QRect available = screen->availableGeometry();
        // std::clamp needs a low bound no greater than the high one; the inner max keeps that true
        // for a window larger than the screen, which then starts at the left or top edge. On the
        // same screen, an icon at x 1800 gets its popup at 1561. An anchor on no screen is left as
        // it is.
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
