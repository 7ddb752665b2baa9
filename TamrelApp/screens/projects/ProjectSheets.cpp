/*
 * Holds the state of the one open sheet and derives its texts from it. Everything changes together
 * through open(), which replaces sheet, project, picker and name before it emits, so a handler of
 * either signal reads the new sheet complete. Typing goes through setName(), which touches the
 * name alone.
 */
#include "screens/projects/ProjectSheets.h"

#include "screens/projects/ProjectFilePicker.h"
#include "screens/projects/ProjectRules.h"

namespace tamrel {

ProjectSheets::ProjectSheets(QObject* parent) : QObject(parent) {}

ProjectSheets::~ProjectSheets() {
    delete picker_.data();
}

void ProjectSheets::open(Sheet sheet, std::optional<ProjectSpace> space,
                         ProjectFilePicker* picker) {
    // The old picker may be the caller, so it is deleted once control is back in the event loop.
    // Clearing the pointer hides it at once.
    if (picker_) {
        picker_->deleteLater();
        picker_.clear();
    }
    sheet_ = sheet;
    space_ = std::move(space);
    picker_ = picker;
    // From here the picker belongs to this object; the caller must not delete it.
    if (picker)
        picker->setParent(this);
    name_ = sheet == RenameSheet && space_ ? QString::fromStdString(space_->name) : QString();
    emit sheetChanged();
    emit nameChanged();
}

QString ProjectSheets::identity() const {
    const std::string id = space_ ? space_->id : std::string();
    switch (sheet_) {
    case RenameSheet:
        return projectrules::sheetIdentity(projectrules::SheetKind::rename, id);
    case AddFilesSheet:
        return projectrules::sheetIdentity(projectrules::SheetKind::addFiles, id);
    case CreateSheet:
        return projectrules::sheetIdentity(projectrules::SheetKind::create, id);
    case NoSheet:
        break;
    }
    return {};
}

QString ProjectSheets::title() const {
    return sheet_ == RenameSheet ? QStringLiteral("Rename project")
                                 : QStringLiteral("Create a project");
}

QString ProjectSheets::subtitle() const {
    if (sheet_ == RenameSheet && space_)
        return projectrules::renameSubtitle(space_->name);
    return QStringLiteral("Give it a name you\u2019ll recognize, like \u201cGoa trip\u201d or "
                          "\u201cPortfolio\u201d.");
}

QString ProjectSheets::saveTitle() const {
    return sheet_ == RenameSheet ? QStringLiteral("Save name") : QStringLiteral("Create project");
}

void ProjectSheets::setName(const QString& name) {
    // Writing back the same text emits nothing, which ends a two-way binding's round trip.
    if (name == name_)
        return;
    name_ = name;
    emit nameChanged();
}

// Trims as ProjectsController::commitName does, so both agree on which names are blank.
bool ProjectSheets::canSaveName() const {
    return !projectrules::cleanedName(name_).isEmpty();
}

} // namespace tamrel

#include "moc_ProjectSheets.cpp"
