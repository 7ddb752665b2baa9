/*
 * Moves the application model between sections and sets the search, selection and library filters
 * that go with each move. The static functions do the work on a model reference; the const methods
 * take a pointer and plain values, check them and then call the static ones. Filters are set
 * before the section, so whoever reacts to the section change finds them in place.
 */
#include "scaffold/Navigation.h"

#include "model/AppModel.h"

namespace tamrel {

namespace {

void clearSelectionAndSearch(AppModel& model) {
    model.setSelectedFile(std::nullopt);
    model.setSelectedIDs({});
    model.setQuery(QString());
}

} // namespace

void Navigation::returnHome(AppModel& model) {
    clearSelectionAndSearch(model);
    model.setLibraryKind(std::nullopt);
    model.setLibraryPreset(QStringLiteral("all"));
    model.setSection(AppSection::overview);
}

void Navigation::show(AppModel& model, AppSection section) {
    if (section == AppSection::overview) {
        returnHome(model);
        return;
    }
    model.setSection(section);
}

// Unlike show(), this opens the files unfiltered and the vault without a search text.
void Navigation::enter(AppModel& model, AppSection section) {
    switch (section) {
    case AppSection::files:
        showLibrary(model, std::nullopt, QStringLiteral("all"));
        return;
    case AppSection::vault:
        model.setQuery(QString());
        show(model, section);
        return;
    default:
        show(model, section);
        return;
    }
}

void Navigation::showLibrary(AppModel& model, std::optional<FileKind> kind, const QString& preset) {
    clearSelectionAndSearch(model);
    model.setLibraryKind(kind);
    model.setLibraryPreset(preset);
    model.setSection(AppSection::files);
}

// The folder travels inside the preset: "/data/in" becomes "folder:/data/in".
void Navigation::showFolder(AppModel& model, const std::string& path) {
    showLibrary(model, std::nullopt, QStringLiteral("folder:") + QString::fromStdString(path));
}

void Navigation::showSavedSearch(AppModel& model, const QString& query) {
    // A new search text resets the library filters wherever it comes from, so a saved search
    // obeys the same rule as typing, with or without a header watching.
    const bool changed = model.query() != query;
    model.setQuery(query);
    // Repeating the current query keeps the library filters as they are.
    if (changed)
        followSearchText(model);
    model.setSection(AppSection::files);
}

void Navigation::followSearchText(AppModel& model) {
    // An emptied search leaves the section and the filters alone.
    if (model.query().isEmpty())
        return;
    model.setLibraryKind(std::nullopt);
    model.setLibraryPreset(QStringLiteral("all"));
    model.setSection(AppSection::files);
}

void Navigation::submitSearch(AppModel& model) {
    model.setSection(AppSection::files);
}

void Navigation::goHome(AppModel* model) const {
    if (model)
        returnHome(*model);
}

// The range is checked before the cast, and a number below 0 or above vault is ignored.
void Navigation::goToSection(AppModel* model, int section) const {
    if (model && section >= 0 && section <= static_cast<int>(AppSection::vault))
        show(*model, static_cast<AppSection>(section));
}

void Navigation::goToLibrary(AppModel* model, const QString& kind, const QString& preset) const {
    if (!model)
        return;
    std::optional<FileKind> fileKind;
    if (!kind.isEmpty()) {
        fileKind = fileKindFromRawValue(kind.toStdString());
        // An unknown kind changes nothing, while an empty one means files of every kind.
        if (!fileKind)
            return;
    }
    showLibrary(*model, fileKind, preset);
}

} // namespace tamrel

#include "moc_Navigation.cpp"
