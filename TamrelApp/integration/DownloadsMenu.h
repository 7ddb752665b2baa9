#pragma once

#include "model/AppSection.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QMimeData;

namespace tamrel {

class AppModel;
class QuickSearchShortcut;

// What the tray's downloads menu shows and does: the ten newest downloads in the available
// connected folders (selected on a worker by the model's downloads object, again whenever the
// library or the folders change), the hot-key hint, and the commands. A file action runs only for
// a download under an available connected folder; a refusal leaves the menu open with a message,
// which the next successful action, and every reload of the list, clears. Every command that
// leads elsewhere hides the menu first.
class DownloadsMenu final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The tray creates its downloads menu.")
    Q_PROPERTY(QVariantList downloads READ downloads NOTIFY downloadsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY downloadsChanged)
    Q_PROPERTY(QString actionError READ actionError NOTIFY actionErrorChanged)
    Q_PROPERTY(QString hotKeyHint READ hotKeyHint NOTIFY hotKeyHintChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged)

public:
    static constexpr int kListed = 10;
    static constexpr const char* kReconnectText = "Reconnect this file\u2019s folder in Tamrel.";
    static constexpr const char* kUnavailableText =
        "This file is no longer available. Open Tamrel to reconnect its folder.";

    struct Actions {
        std::function<void()> hide;
        std::function<void(AppSection)> openMain;
        std::function<void()> quickSearch;
        std::function<void()> quit;
        std::function<void(const QString&)> open;
        std::function<void(const QString&)> reveal;
    };

    DownloadsMenu(AppModel& model, Actions actions, QObject* parent = nullptr);

    QVariantList downloads() const { return downloads_; }
    bool isLoading() const;
    QString actionError() const { return actionError_; }
    // The key that opens Quick Search now: the hot key in force (as the desktop names it), or
    // nothing while none works. Without a hot key given, the one the stored choice asks for.
    QString hotKeyHint() const;
    bool isPaused() const;
    // The hot key whose state the hint follows.
    void setHotKey(QuickSearchShortcut* hotKey);

    // The hint of the Quick Search hot key for a stored choice: the combination the hot key
    // registers for it ("Ctrl+Shift+Space", "Ctrl+Alt+Space"), or nothing when it is disabled.
    static QString hotKeyHintFor(const QString& choice);
    // "Added 3 days ago" or "Created just now": how long ago `date` was, at `now`.
    static QString ageText(bool downloaded, double date, double now);
    // What a drag of the file at `path` carries: its file URL.
    static QMimeData* dragData(const QString& path);

    Q_INVOKABLE void open(const QString& path);
    Q_INVOKABLE void reveal(const QString& path);
    // Whether a drag of `path` may start; sets the refusal message when not.
    Q_INVOKABLE bool mayDrag(const QString& path);
    // Drags the file at `path` out of `source` when allowed.
    Q_INVOKABLE void drag(const QString& path, QQuickItem* source);
    Q_INVOKABLE void openMain();
    Q_INVOKABLE void openSettings();
    Q_INVOKABLE void quickSearch();
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void quit();

signals:
    void downloadsChanged();
    void actionErrorChanged();
    void hotKeyHintChanged();
    void isPausedChanged();

private:
    void readLatest();
    bool isAuthorized(const QString& path) const;
    void setActionError(const QString& message);
    void run(const std::function<void()>& action);

    AppModel& model_;
    Actions actions_;
    QVariantList downloads_;
    QString actionError_;
    QPointer<QuickSearchShortcut> hotKey_;
};

} // namespace tamrel
