/*
 * Turns requests from views, Quick Search and the model into model changes followed by desktop
 * hooks. Page requests set the section first and open the window afterwards, so it comes up on the
 * right page. The model is held through a QPointer, and the methods that change it do nothing once
 * it is gone.
 */
#include "window/AppShell.h"

#include "model/AppModel.h"

#include <QQmlEngine>

namespace tamrel {

namespace {
constexpr const char* shellProperty = "tamrelShell";
} // namespace

void AppShell::attach(QQmlEngine& engine, AppShell* shell) {
    // Stored as QObject* because of() reads back exactly that type. An engine without the property
    // yields a null pointer there.
    engine.setProperty(shellProperty, QVariant::fromValue(static_cast<QObject*>(shell)));
}

AppShell* AppShell::of(const QQmlEngine& engine) {
    return qobject_cast<AppShell*>(engine.property(shellProperty).value<QObject*>());
}

AppShell::AppShell(AppModel& model, Hooks hooks, QObject* parent)
    : QObject(parent), model_(&model), hooks_(std::move(hooks)) {
    // Answered for the whole process, so a request made while the window is closed is neither
    // lost nor left standing in the way of the next one.
    connect(&model, &AppModel::showCommandPaletteChanged, this, &AppShell::commandPaletteRequested);
    connect(model.settings(), &AppSettings::shortcutChoiceChanged, this,
            &AppShell::configureShortcut);
    // A request raised before the connection was made sends no signal any more, so it is picked up
    // by hand.
    if (model.showCommandPalette())
        commandPaletteRequested();
}

void AppShell::showSearch() {
    if (hooks_.presentQuickSearch)
        hooks_.presentQuickSearch();
}

void AppShell::showMain(AppSection section) {
    if (!model_)
        return;
    model_->setSection(section);
    if (hooks_.openMainWindow)
        hooks_.openMainWindow();
}

void AppShell::showInLibrary(const std::optional<LibraryRecord>& file, const QString& query) {
    if (!model_)
        return;
    // The kind and preset left from earlier browsing are reset too, so they cannot hide the
    // result. With no file and an empty query the overview opens; with a query alone, the files
    // page.
    model_->setQuery(query);
    model_->setLibraryKind(std::nullopt);
    model_->setLibraryPreset(QStringLiteral("all"));
    // The library first: the move lets go of the selection of the page it leaves.
    model_->setSection(file || !query.isEmpty() ? AppSection::files : AppSection::overview);
    if (file) {
        model_->setSelectedFile(*file);
        model_->setSelectedIDs({file->path});
    }
    if (hooks_.openMainWindow)
        hooks_.openMainWindow();
    // Comes last, when the selection is set and the window hook has run, so a listener can act on
    // the selected file.
    if (file)
        emit fileShownInLibrary();
}

void AppShell::showSettings() {
    if (!model_)
        return;
    model_->setSection(AppSection::settings);
    if (hooks_.openMainWindow)
        hooks_.openMainWindow();
}

void AppShell::configureShortcut() {
    if (hooks_.configureShortcut)
        hooks_.configureShortcut();
}

void AppShell::mainWindowShown() {
    if (!model_)
        return;
    configureShortcut();
    model_->folders()->requestInitialHomeAccess();
}

void AppShell::mainWindowClosed() {
    if (hooks_.lockVault)
        hooks_.lockVault();
}

void AppShell::commandPaletteRequested() {
    if (!model_ || !model_->showCommandPalette())
        return;
    // Lowered before the panel is shown, so the next request is a change again. If lowering it
    // signals back into this method, the check above ends that second call.
    model_->setShowCommandPalette(false);
    showSearch();
}

} // namespace tamrel

#include "moc_AppShell.cpp"
