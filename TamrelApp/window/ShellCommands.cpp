/*
 * Passes menu commands and shortcuts on to the application model or the window shell, and relays
 * their signals to QML. Both targets are held as QPointers, so a command that needs one does
 * nothing when it was never given or has been destroyed.
 */
#include "window/ShellCommands.h"

#include "model/AppModel.h"
#include "scaffold/AppContext.h"
#include "scaffold/Navigation.h"
#include "window/AppShell.h"
#include "window/SectionPages.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace tamrel {

ShellCommands::ShellCommands(AppModel* model, AppShell* shell, QObject* parent)
    : QObject(parent), model_(model), shell_(shell) {
    if (model)
        connect(model->folders(), &AppFolders::isPausedChanged, this,
                &ShellCommands::pauseLabelChanged);
    if (shell)
        connect(shell, &AppShell::fileShownInLibrary, this, &ShellCommands::fileShownInLibrary);
}

// The QML engine calls this for the singleton and owns the result, so no parent is passed.
ShellCommands* ShellCommands::create(QQmlEngine* engine, QJSEngine*) {
    return new ShellCommands(AppContext::modelOf(*engine), AppShell::of(*engine));
}

QString ShellCommands::pauseLabel() const {
    return model_ && model_->folders()->isPaused() ? QStringLiteral("Resume Indexing")
                                                   : QStringLiteral("Pause Indexing");
}

void ShellCommands::connectComputer() {
    if (model_)
        model_->folders()->addHomeFolder();
}

void ShellCommands::addFolder() {
    if (model_)
        model_->folders()->presentFolderPicker(std::nullopt, false);
}

void ShellCommands::quickSearch() {
    if (shell_)
        shell_->showSearch();
}

void ShellCommands::refreshIndex() {
    if (model_)
        model_->folders()->rescan();
}

void ShellCommands::togglePause() {
    if (model_)
        model_->folders()->pauseIndexing();
}

// Without a shell, settings open as a section of the model instead.
void ShellCommands::openSettings() {
    if (shell_)
        shell_->showSettings();
    else if (model_)
        model_->setSection(AppSection::settings);
}

// A value outside the section range, or a missing model, returns before `navigated` is sent, so
// the keyboard moves only after a section was entered.
void ShellCommands::navigate(int value) {
    const auto section = sectionFromValue(value);
    if (!model_ || !section)
        return;
    Navigation::enter(*model_, *section);
    emit navigated();
}

void ShellCommands::quit() {
    QCoreApplication::quit();
}

} // namespace tamrel

#include "moc_ShellCommands.cpp"
