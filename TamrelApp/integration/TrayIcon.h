#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace tamrel {

// Tamrel's icon in the desktop's tray, present for the whole run. Clicking it drops a small
// window with what the tray offers; its buttons call back into the application.
class TrayIcon : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The tray icon is created by Tamrel.")

public:
    struct Actions {
        std::function<void()> openMain;
        std::function<void()> search;
        std::function<void()> quit;
    };

    // The popup is made from `engine` on first use; the engine must outlive the icon.
    TrayIcon(QQmlEngine& engine, Actions actions, QObject* parent = nullptr);
    ~TrayIcon() override;

    // Whether the desktop offers a tray at all.
    static bool isAvailable();

    void setImage(const QImage& image);
    bool isPopupVisible() const;
    // The popup window, once it was first shown.
    QQuickWindow* popupWindow() const;
    // Shows the popup by the icon, or hides it when it is showing.
    void togglePopup();

    // Called by the popup's buttons; each hides the popup first.
    Q_INVOKABLE void openMain();
    Q_INVOKABLE void search();
    Q_INVOKABLE void quit();

private:
    QQuickWindow* popup();
    void hidePopup();

    QQmlEngine& engine_;
    Actions actions_;
    QSystemTrayIcon icon_;
    std::unique_ptr<QObject> popup_;
};

} // namespace tamrel
