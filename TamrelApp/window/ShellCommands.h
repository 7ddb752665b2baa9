#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace tamrel {

class AppModel;
class AppShell;

// The menu commands and application-wide shortcuts. Every command is always enabled; one the
// model cannot run at that moment is refused by the model itself.
class ShellCommands final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString pauseLabel READ pauseLabel NOTIFY pauseLabelChanged)

public:
    ShellCommands(AppModel* model, AppShell* shell, QObject* parent = nullptr);

    static ShellCommands* create(QQmlEngine* engine, QJSEngine* scriptEngine);

    // "Resume Indexing" while paused, else "Pause Indexing".
    QString pauseLabel() const;

    Q_INVOKABLE void connectComputer();
    Q_INVOKABLE void addFolder();
    // "Quick Search" and "Search Library" both toggle the Quick Search panel.
    Q_INVOKABLE void quickSearch();
    Q_INVOKABLE void refreshIndex();
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void openSettings();
    // The Navigate menu: the section as its sidebar entry shows it (no window opens).
    Q_INVOKABLE void navigate(int section);
    Q_INVOKABLE void quit();

signals:
    void pauseLabelChanged();
    // Quick Search showed a file in the library: the window puts the keyboard on it there.
    void fileShownInLibrary();
    // A Navigate command showed its section: the window puts the keyboard on its page.
    void navigated();

private:
    QPointer<AppModel> model_;
    QPointer<AppShell> shell_;
};

} // namespace tamrel
