#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class QMenu;
class QQmlEngine;
class QQuickWindow;

namespace tamrel {

class DownloadsMenu;

// Tamrel's icon in the desktop's tray, present for the whole run. Clicking it drops the downloads
// menu, a small window 358 wide by the icon; its buttons call back into the application. A
// StatusNotifierItem host draws the icon's context menu itself, which offers the main commands
// too, for hosts that never report a click. An XEmbed tray (XFCE, LXQt, older panels) leaves every
// click to Tamrel: both buttons drop the downloads menu, so the menu is the same, in the theme.
class TrayIcon : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The tray icon is created by Tamrel.")

public:
    struct Actions {
        std::function<void()> openMain;
        std::function<void()> search;
        std::function<void()> quit;
        // Pauses scanning, or resumes it while paused.
        std::function<void()> togglePause;
        std::function<bool()> isPaused;
        // Whether there is indexing to pause (the library is open here); always when unset.
        std::function<bool()> canPause;
    };

    // Who draws the icon and its menus.
    enum class Kind { statusNotifier, xembed };

    // The popup is the window `menu` (a QML file taking the icon as `tray` and the downloads as
    // `downloads`), made from `engine` on first use; the engine must outlive the icon.
    TrayIcon(QQmlEngine& engine, QUrl menu, Actions actions, QObject* parent = nullptr);
    TrayIcon(QQmlEngine& engine, QUrl menu, Actions actions, Kind kind, QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether the desktop offers a tray at all.
    static bool isAvailable();
    // The kind of tray the desktop offers: a StatusNotifierItem host where one is registered on
    // the session bus (as the toolkit decides), else an XEmbed tray.
    static Kind desktopKind();

    // Gives the icon its picture; the icon enters the tray with its first picture, so the tray
    // never holds an empty icon.
    void setImage(const QImage& image);
    // Whether the icon is in the tray.
    bool isIconShown() const;
    // The downloads the popup lists and what its rows do; none: the popup lists nothing.
    void setDownloads(DownloadsMenu* downloads);
    bool isPopupVisible() const;
    // The popup window, once it was first shown.
    QQuickWindow* popupWindow() const;
    // Shows the popup by the icon, or hides it when it is showing.
    void togglePopup();
    void hidePopup();
    // The context menu of the icon.
    QMenu* contextMenu() const { return contextMenu_.get(); }

    // Called by the popup's buttons; each hides the popup first.
    Q_INVOKABLE void openMain();
    Q_INVOKABLE void search();
    Q_INVOKABLE void quit();

private:
    QQuickWindow* popup();

    QQmlEngine& engine_;
    QUrl menu_;
    Actions actions_;
    QSystemTrayIcon icon_{this};
    std::unique_ptr<QObject> popup_;
    std::unique_ptr<QMenu> contextMenu_;
    QPointer<DownloadsMenu> downloads_;
};

} // namespace tamrel
