#pragma once

#include "index/LibraryRecord.h"
#include "model/Clock.h"
#include "screens/quicksearch/QuickSearchRefreshKey.h"
#include "screens/quicksearch/QuickSearchState.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class QQmlEngine;
class QKeyEvent;

namespace tamrel {

class AppModel;

// The floating Quick Search panel: each showing gets a new window from the shared QML engine and a
// new state, and both go when it closes, which ends its search. Keys reach the panel's commands
// before the search field; the panel closes when it loses the focus it once had. Main thread only.
class QuickSearchPanelController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The shell creates the Quick Search panel's controller.")
    Q_PROPERTY(bool hasRoots READ hasRoots NOTIFY hasRootsChanged)
    // The library cannot be read: no match says nothing about the user's files.
    Q_PROPERTY(bool unavailable READ unavailable NOTIFY unavailableChanged)

public:
    struct Actions {
        std::function<void(const QString& path)> open;   // with its default application
        std::function<void(const QString& path)> reveal; // in the file manager
        // Shows the record (or, without one, the text) in the main window's library.
        std::function<void(const std::optional<LibraryRecord>&, const QString& text)> showInLibrary;
        // Whether the desktop composites windows (rounded corners need it); none: asks it.
        std::function<bool()> windowsComposited;
    };

    static constexpr int kWidth = 660;
    static constexpr int kHeight = 498;
    static constexpr int kMatchLimit = 50;

    QuickSearchPanelController(QQmlEngine& engine, AppModel& model, std::shared_ptr<Clock> clock,
                               Actions actions, QObject* parent = nullptr);
    ~QuickSearchPanelController() override;

    // Closes a showing panel; otherwise opens a fresh one on the screen under the pointer.
    void present();
    // Closes the panel, if any, ending its search. Safe to call again while it runs.
    Q_INVOKABLE void dismiss();

    QQuickWindow* panel() const { return panel_; }
    QuickSearchState* state() const { return state_; }
    // Whether any folder is connected, for the panel's empty state.
    bool hasRoots() const;
    bool unavailable() const;

    // What the panel's view asks for: a double click on a row, the footer's button.
    Q_INVOKABLE void openMatch(const QString& path);
    Q_INVOKABLE void showAllResults();
    // A match's file menu asks for what the main window shows (its details, a Trash review):
    // the match in the library, as Ctrl+Return shows it.
    Q_INVOKABLE void showMatchInLibrary(const QString& path);

    // Carries out the panel's command for a key press; false when the key goes on to the field.
    bool handleKey(const QKeyEvent& event);

signals:
    void hasRootsChanged();
    void unavailableChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::optional<LibraryRecord> matchAt(const QString& path) const;
    bool isAuthorized(const LibraryRecord& record) const;
    void open(const LibraryRecord& record);
    void reveal(const LibraryRecord& record);
    void showInLibrary(const std::optional<LibraryRecord>& record);
    void refresh();
    // Whether `item` lies in an open popup of its window.
    static bool inPopup(const QQuickItem* item);
    // Whether the key acts on the selected match (Return with or without modifiers).
    static bool actsOnAMatch(int key, Qt::KeyboardModifiers modifiers);
    // Ends the typing pause: searches the text as typed now, then carries the key out.
    QCoro::Task<> searchAtOnceThen(int key, Qt::KeyboardModifiers modifiers);
    // The panel's command for the key, on the matches shown; false when the key goes on.
    bool carryOut(int key, Qt::KeyboardModifiers modifiers);
    void place();
    void activeChanged();

    QQmlEngine& engine_;
    QPointer<AppModel> model_;
    std::shared_ptr<Clock> clock_;
    Actions actions_;
    QPointer<QQuickWindow> panel_;
    QPointer<QuickSearchState> state_;
    std::optional<QuickSearchRefreshKey> key_;
    std::shared_ptr<std::stop_source> stop_;
    bool wasActive_ = false;
    bool dismissing_ = false;
};

} // namespace tamrel
