/*
 * Connects the model's projects to the page: changes in the model arrive through readProjects(),
 * which rebuilds the rows, repairs the selection and passes the shown project to the detail. User
 * actions go the other way, changing the model and then setting the selection they want. The
 * selection is an id, and shown() looks it up afresh on each call, falling back to the first
 * project. Pointers from shown() lead into the model's list, so actions copy the project before
 * they change anything.
 */
#include "screens/projects/ProjectsController.h"

#include "model/AppModel.h"
#include "model/AppPlans.h"
#include "model/AppProjects.h"
#include "screens/projects/ProjectRules.h"

#include <algorithm>

namespace tamrel {

namespace rules = projectrules;

// The helpers are members and are also given this object as parent. Members are destroyed before
// the QObject base, so they have left its list of children by the time it deletes what remains
// there.
ProjectsController::ProjectsController(QObject* parent)
    : ScreenController(parent), rows_(this), detail_(this), sheets_(this), deletion_(this),
      deleted_(this) {}

ProjectsController::~ProjectsController() = default;

AppProjects* ProjectsController::store() const {
    return model_ ? model_->projects() : nullptr;
}

void ProjectsController::modelSet(AppModel* model) {
    if (model) {
        follow(model->projects(), &AppProjects::spacesChanged, this,
               &ProjectsController::readProjects);
        follow(model->projects(), &AppProjects::recentlyDeletedSpaceChanged, &deleted_,
               &DeletedProjectNotice::refresh);
        follow(model->projects(), &AppProjects::showsDeletedSpaceNoticeChanged, &deleted_,
               &DeletedProjectNotice::refresh);
        follow(model, &AppModel::filesRevisionChanged, this, &ProjectsController::showDetail);
        follow(model->plans(), &AppPlans::filesTrashed, &detail_, &ProjectDetail::dropTrashed);
        followLibraryAvailability([this] { detail_.setLibraryUnavailable(libraryUnavailable()); });
    }
    // Runs for a null model too, as do the steps below, which then empty the rows and the detail.
    detail_.setLibraryUnavailable(libraryUnavailable());
    // Coming on screen: the first project is selected.
    ids_.clear();
    if (AppProjects* projects = store()) {
        for (const ProjectSpace& space : projects->spaces())
            ids_.push_back(space.id);
        // Filling `ids_` and choosing the first project here means that readProjects() finds the
        // ids unchanged and leaves the selection alone.
        if (!selected_ && !ids_.empty())
            selected_ = ids_.front();
    }
    readProjects();
    deleted_.setProjects(store());
}

void ProjectsController::readProjects() {
    const std::vector<ProjectSpace> none;
    const auto& spaces = store() ? store()->spaces() : none;
    std::vector<ProjectRow> rows;
    std::vector<std::string> ids;
    rows.reserve(spaces.size());
    for (const ProjectSpace& space : spaces) {
        rows.push_back({QString::fromStdString(space.id), QString::fromStdString(space.name),
                        rules::linkCount(space.paths.size())});
        ids.push_back(space.id);
    }
    // Read before the update, as hasProjects() depends on the row count. projectsChanged is
    // emitted only when the list turns empty or stops being empty, not for each added project.
    const bool hadProjects = rows_.count() > 0;
    rows_.update(std::move(rows));
    // A project came, left or came back: keep the selection while it names one.
    if (ids != ids_) {
        ids_ = std::move(ids);
        selected_ = rules::selectionAfterChange(spaces, selected_);
    }
    if (hadProjects != (rows_.count() > 0))
        emit projectsChanged();
    // Emitted even when the selection is the same, because a rename changes shownName without
    // changing any id.
    emit selectionChanged();
    showDetail();
}

bool ProjectsController::hasProjects() const {
    return rows_.count() > 0;
}

const ProjectSpace* ProjectsController::shown() const {
    const AppProjects* projects = store();
    return projects ? rules::shownProject(projects->spaces(), selected_) : nullptr;
}

QString ProjectsController::selectedId() const {
    return selected_ ? QString::fromStdString(*selected_) : QString();
}

QString ProjectsController::shownId() const {
    const ProjectSpace* space = shown();
    return space ? QString::fromStdString(space->id) : QString();
}

QString ProjectsController::shownName() const {
    const ProjectSpace* space = shown();
    return space ? QString::fromStdString(space->name) : QString();
}

void ProjectsController::setSelected(std::optional<std::string> selected) {
    if (selected == selected_)
        return;
    selected_ = std::move(selected);
    emit selectionChanged();
    showDetail();
}

// An empty id clears the selection; the first project then shows without being selected.
void ProjectsController::select(const QString& id) {
    setSelected(id.isEmpty() ? std::nullopt : std::optional(id.toStdString()));
}

// Each project gets a detail of its own: another project starts it afresh.
void ProjectsController::showDetail() {
    const ProjectSpace* space = shown();
    const std::string id = space ? space->id : std::string();
    // `detailFor_` starts empty, which is also the id used for no project, so the flag is what
    // makes the very first call fresh. Later calls for the same project, such as after a new files
    // revision, keep the detail going.
    const bool fresh = !detailStarted_ || id != detailFor_;
    detailStarted_ = true;
    detailFor_ = id;
    detail_.show(space ? &space->paths : nullptr, model_ ? model_->files() : SharedLibrary(),
                 model_ ? model_->filesRevision() : 0, fresh, services().executor);
}

void ProjectsController::openSheet(ProjectSheets::Sheet sheet, std::optional<ProjectSpace> space) {
    ProjectFilePicker* picker = nullptr;
    if (sheet == ProjectSheets::AddFilesSheet && model_ && space) {
        // Built before `space` is moved into the sheet below. It has no parent yet; sheets_.open()
        // takes it over. The callback keeps its own copy of the project and finds the current one
        // by id.
        picker = new ProjectFilePicker(
            *space, model_->files(),
            [this, target = *space](std::vector<LibraryRecord> chosen) {
                AppProjects* projects = store();
                if (!projects)
                    return;
                // The files that were still to link: the others were linked meanwhile or left.
                const auto linked = [&] {
                    for (const ProjectSpace& now : projects->spaces())
                        if (now.id == target.id)
                            return now.paths.size();
                    return std::size_t{0};
                };
                const std::size_t before = linked();
                projects->addToSpace(chosen, target);
                // Reports the growth in links, not the number chosen: from 5 links to 8 gives
                // "Added 3 files". The min keeps the unsigned difference at 0 if the count fell; a
                // project that is gone counts 0 both times.
                emit outcomeTold(rules::filesAdded(linked() - std::min(before, linked())));
            },
            services());
    }
    sheets_.open(sheet, std::move(space), picker);
}

void ProjectsController::newProject() {
    openSheet(ProjectSheets::CreateSheet, std::nullopt);
}

void ProjectsController::renameShown() {
    if (const ProjectSpace* space = shown())
        openSheet(ProjectSheets::RenameSheet, *space);
}

void ProjectsController::addFilesToShown() {
    if (const ProjectSpace* space = shown())
        openSheet(ProjectSheets::AddFilesSheet, *space);
}

void ProjectsController::closeSheet() {
    // With no sheet open nothing is emitted, so closing twice is harmless.
    if (sheets_.sheet() == ProjectSheets::NoSheet)
        return;
    openSheet(ProjectSheets::NoSheet, std::nullopt);
}

bool ProjectsController::commitName() {
    const ProjectSheets::Sheet sheet = sheets_.sheet();
    if (sheet != ProjectSheets::RenameSheet && sheet != ProjectSheets::CreateSheet)
        return false;
    const QString cleaned = rules::cleanedName(sheets_.name());
    if (cleaned.isEmpty())
        return false;
    const std::optional<ProjectSpace> space = sheets_.space();
    AppProjects* projects = store();
    // The new project is there before the sheet closes, so that the keyboard goes to it from
    // the sheet in one step.
    if (projects && sheet == ProjectSheets::CreateSheet) {
        // Selected before projectCreated is emitted, so its handlers already find the new project
        // shown.
        setSelected(projects->createSpace(cleaned));
        emit projectCreated();
    } else if (projects) {
        projects->renameSpace(*space, cleaned);
        emit outcomeTold(rules::renamedTo(cleaned));
    }
    closeSheet(); // once: a second Return finds no sheet
    return true;
}

// Only records the project and waits; confirmDelete() does the removal.
void ProjectsController::deleteShown() {
    if (const ProjectSpace* space = shown())
        deletion_.ask(*space);
}

void ProjectsController::confirmDelete() {
    if (!deletion_.pending())
        return;
    const ProjectSpace space = *deletion_.pending();
    if (AppProjects* projects = store()) {
        // Worked out while the project is still in the list. Its removal can bring readProjects(),
        // which falls back to the first project; setSelected() then moves on to the neighbour.
        // With A, B, C and B selected, that is A for a moment, then C.
        const std::optional<std::string> next =
            rules::selectionAfterDelete(projects->spaces(), selected_, space.id);
        projects->removeSpace(space);
        setSelected(next);
    }
    deletion_.clear();
}

void ProjectsController::cancelDelete() {
    deletion_.clear();
}

void ProjectsController::restore() {
    AppProjects* projects = store();
    if (!projects || !projects->recentlyDeletedSpace())
        return;
    // The id is copied before the restore, since afterwards the model may no longer hold a
    // recently deleted project to read it from.
    const std::string id = projects->recentlyDeletedSpace()->id;
    projects->restoreDeletedSpace();
    setSelected(id);
}

void ProjectsController::dismissNotice() {
    if (AppProjects* projects = store())
        projects->dismissDeletedSpaceNotice();
}

void ProjectsController::removeLink(const QString& path) {
    AppProjects* projects = store();
    const ProjectSpace* space = shown();
    // A path the detail doesn't list gives no record, and the call does nothing.
    const LibraryRecord* record = detail_.listed(path);
    if (!projects || !space || !record)
        return;
    // Copies: the change replaces the projects and the rows these point into.
    const ProjectSpace target = *space;
    const LibraryRecord file = *record;
    projects->removeFromSpace(file, target);
}

} // namespace tamrel

#include "moc_ProjectsController.cpp"
