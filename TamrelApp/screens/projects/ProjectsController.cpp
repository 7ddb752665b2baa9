#include "screens/projects/ProjectsController.h"

#include "kit/DisplayFormat.h"
#include "model/AppModel.h"
#include "model/AppProjects.h"
#include "screens/projects/ProjectRules.h"

#include <algorithm>
#include <unordered_set>

namespace tamrel {

namespace rules = projectrules;

namespace {

RowTable<ProjectRow> projectRowTable() {
    using Row = const ProjectRow&;
    return {.roles = {{ProjectRows::IdRole, "projectId", [](Row r) { return QVariant(r.id); }},
                      {ProjectRows::NameRole, "name", [](Row r) { return QVariant(r.name); }},
                      {ProjectRows::LinkCountRole, "linkCount",
                       [](Row r) { return QVariant(r.linkCount); }}},
            .displayRole = ProjectRows::NameRole,
            .identity = [](Row r) { return r.id; }};
}

RowTable<PickerRow> pickerRowTable() {
    using Row = const PickerRow&;
    return {.roles = {{PickerRows::PathRole, "path",
                       [](Row r) { return QVariant(QString::fromStdString(r.record.path)); }},
                      {PickerRows::NameRole, "name",
                       [](Row r) { return QVariant(QString::fromStdString(r.record.name)); }},
                      {PickerRows::SizeTextRole, "sizeText",
                       [](Row r) { return QVariant(DisplayFormat::byteCount(r.record.size)); }},
                      {PickerRows::SymbolRole, "symbol",
                       [](Row r) { return QVariant(QString::fromUtf8(symbol(r.record.kind))); }},
                      {PickerRows::ModifiedAtRole, "modifiedAt",
                       [](Row r) { return QVariant(r.record.modifiedAt); }},
                      {PickerRows::ByteCountRole, "byteCount",
                       [](Row r) { return QVariant(static_cast<qint64>(r.record.size)); }},
                      {PickerRows::ChosenRole, "chosen", [](Row r) { return QVariant(r.chosen); }}},
            .displayRole = PickerRows::NameRole,
            .identity = [](Row r) { return QString::fromStdString(r.record.path); }};
}

} // namespace

ProjectRows::ProjectRows(QObject* parent) : RowListModel(projectRowTable(), parent) {}

int ProjectRows::rowOf(const QString& id) const {
    const auto& shown = rows<ProjectRow>();
    for (std::size_t row = 0; row < shown.size(); ++row)
        if (shown[row].id == id)
            return static_cast<int>(row);
    return -1;
}

QString ProjectRows::idAt(int row) const {
    const auto& shown = rows<ProjectRow>();
    if (shown.empty())
        return {};
    return shown[static_cast<std::size_t>(std::clamp(row, 0, static_cast<int>(shown.size()) - 1))]
        .id;
}

PickerRows::PickerRows(QObject* parent) : RowListModel(pickerRowTable(), parent) {}

// ---- The detail ----------------------------------------------------------------------------

ProjectDetail::ProjectDetail(QObject* parent) : QObject(parent), rows_(this), page_(this) {
    page_.setPageSize(200);
    page_.setNoun(QStringLiteral("files"));
    connect(&page_, &PageWindow::windowChanged, this, &ProjectDetail::publishRows);
}

ProjectDetail::State ProjectDetail::state() const {
    if (!found_.empty())
        return Listing;
    if (loading_)
        return Finding;
    return linkCount_ == 0 ? NoLinks : Unavailable;
}

QString ProjectDetail::missingNote() const {
    if (found_.empty() || found_.size() >= linkCount_)
        return {};
    return rules::missingNote(linkCount_ - found_.size());
}

QString ProjectDetail::emptyTitle() const {
    return state() == Unavailable ? QStringLiteral("Your linked files aren\u2019t available yet")
                                  : QStringLiteral("Add your first files");
}

QString ProjectDetail::emptyMessage() const {
    return state() == Unavailable
               ? QStringLiteral("Connect the folders containing your files to see them here. You "
                                "can also add more files from your current library.")
               : QStringLiteral("Pick a few files from your library\u2014photos, documents, "
                                "videos, anything for this project.");
}

void ProjectDetail::show(const std::vector<std::string>* paths, SharedLibrary library,
                         quint64 revision, bool fresh,
                         const std::shared_ptr<BackgroundExecutor>& executor) {
    if (!task_)
        task_ = std::make_unique<KeyedTask<Key, Found>>(executor,
                                                        BackgroundExecutor::Priority::utility);
    if (fresh) {
        task_->cancel();
        found_.clear();
        library_.reset();
        loading_ = true;
        page_.reset();
    }
    if (!paths) {
        task_->cancel();
        linkCount_ = 0;
        publishRows();
        emit changed();
        return;
    }
    linkCount_ = paths->size();
    Key key{*paths, revision};
    if (!fresh && !task_->isRunning() && task_->key() == key)
        return;
    loading_ = true;
    std::vector<std::string> linked = *paths;
    task_->start(
        std::move(key),
        [library, linked = std::move(linked)](std::stop_token stop) {
            Found result{library, {}};
            if (library)
                result.indexes = rules::linkedFiles(*library, linked, stop);
            return result;
        },
        [this](Found result) {
            library_ = std::move(result.library);
            found_ = std::move(result.indexes);
            loading_ = false;
            publishRows();
            emit changed();
        });
    emit changed();
}

void ProjectDetail::publishRows() {
    page_.setTotal(static_cast<qint64>(found_.size()));
    std::vector<LibraryRecord> shown;
    const auto count = static_cast<std::size_t>(page_.visibleCount());
    shown.reserve(count);
    for (std::size_t at = 0; at < count && library_; ++at)
        shown.push_back((*library_)[found_[at]]);
    rows_.setRecords(std::move(shown));
}

const LibraryRecord* ProjectDetail::listed(const QString& path) const {
    const int row = rows_.rowOf(path);
    return row < 0 ? nullptr : &rows_.records()[static_cast<std::size_t>(row)];
}

// ---- The file picker -----------------------------------------------------------------------

ProjectFilePicker::ProjectFilePicker(ProjectSpace space, SharedLibrary files, Add add,
                                     TaskServices services, QObject* parent)
    : QObject(parent), space_(std::move(space)), files_(std::move(files)), add_(std::move(add)),
      rows_(this), typing_(services.clock, kTypingPause), task_(services.executor) {
    if (!files_)
        files_ = std::make_shared<const LibraryList>();
    derive();
}

ProjectFilePicker::~ProjectFilePicker() = default;

QString ProjectFilePicker::heading() const {
    return rules::pickerHeading(space_.name);
}

void ProjectFilePicker::setQuery(const QString& query) {
    if (query == query_)
        return;
    query_ = query;
    emit queryChanged();
    derive();
}

// A new search: the page shrinks back at once, the previous matches stay until the new ones
// come, and typing waits for a pause.
void ProjectFilePicker::derive() {
    task_.cancel();
    searching_ = true;
    visibleLimit_ = kPageSize;
    publishRows();
    emit matchesChanged();
    if (query_.isEmpty()) {
        typing_.cancel();
        run();
    } else {
        typing_.schedule([this] { run(); });
    }
}

void ProjectFilePicker::run() {
    std::unordered_set<std::string> linked(space_.paths.begin(), space_.paths.end());
    task_.start(
        query_,
        [files = files_, linked = std::move(linked), filter = query_](std::stop_token stop) {
            return rules::pickerMatches(*files, linked, filter, stop);
        },
        [this](std::vector<std::size_t> matches) {
            matches_ = std::move(matches);
            searching_ = false;
            publishRows();
            emit matchesChanged();
        });
}

void ProjectFilePicker::publishRows() {
    const std::size_t count = std::min(matches_.size(), static_cast<std::size_t>(visibleLimit_));
    std::vector<PickerRow> shown;
    shown.reserve(count);
    for (std::size_t at = 0; at < count; ++at) {
        const LibraryRecord& record = (*files_)[matches_[at]];
        shown.push_back({record, selected_.contains(record.path)});
    }
    rows_.update(std::move(shown));
}

ProjectFilePicker::State ProjectFilePicker::state() const {
    if (!matches_.empty())
        return Listing;
    return searching_ ? Finding : Empty;
}

QString ProjectFilePicker::pagingText() const {
    const std::size_t shown = std::min(matches_.size(), static_cast<std::size_t>(visibleLimit_));
    return QString::number(shown) + QStringLiteral(" of ") +
           DisplayFormat::integer(static_cast<std::int64_t>(matches_.size())) +
           QStringLiteral(" files");
}

bool ProjectFilePicker::hasMore() const {
    return static_cast<std::int64_t>(matches_.size()) > visibleLimit_;
}

QString ProjectFilePicker::emptyTitle() const {
    return files_->empty() ? QStringLiteral("Connect your files first")
                           : QStringLiteral("No files to add here");
}

QString ProjectFilePicker::emptyMessage() const {
    return files_->empty() ? QStringLiteral("Use Connect your computer in the main window. Your "
                                            "files will appear in the library automatically.")
                           : QStringLiteral("Try another name or folder. Files already in this "
                                            "project won\u2019t appear here.");
}

QString ProjectFilePicker::selectedText() const {
    return QString::number(selected_.size()) + QStringLiteral(" selected");
}

QString ProjectFilePicker::addText() const {
    return rules::addButton(selected_.size());
}

void ProjectFilePicker::setChosen(int row, bool chosen) {
    const auto& shown = rows_.shown();
    if (row < 0 || static_cast<std::size_t>(row) >= shown.size())
        return;
    const std::size_t index = matches_[static_cast<std::size_t>(row)];
    const std::string& path = (*files_)[index].path;
    if (chosen == selected_.contains(path))
        return;
    if (chosen)
        selected_.emplace(path, index);
    else
        selected_.erase(path);
    publishRows();
    emit selectionChanged();
}

void ProjectFilePicker::selectShown() {
    const std::size_t count = std::min(matches_.size(), static_cast<std::size_t>(visibleLimit_));
    const std::size_t before = selected_.size();
    for (std::size_t at = 0; at < count; ++at)
        selected_.emplace((*files_)[matches_[at]].path, matches_[at]);
    if (selected_.size() == before)
        return;
    publishRows();
    emit selectionChanged();
}

void ProjectFilePicker::showMore() {
    visibleLimit_ += kPageSize;
    publishRows();
    emit matchesChanged();
}

bool ProjectFilePicker::add() {
    if (selected_.empty() || added_)
        return false;
    added_ = true;
    std::vector<std::size_t> indexes;
    indexes.reserve(selected_.size());
    for (const auto& [path, index] : selected_)
        indexes.push_back(index);
    std::sort(indexes.begin(), indexes.end()); // library order
    std::vector<LibraryRecord> chosen;
    chosen.reserve(indexes.size());
    for (const std::size_t index : indexes)
        chosen.push_back((*files_)[index]);
    if (add_)
        add_(std::move(chosen));
    return true;
}

// ---- The page ------------------------------------------------------------------------------

ProjectsController::ProjectsController(QObject* parent)
    : ScreenController(parent), rows_(this), detail_(this) {}

ProjectsController::~ProjectsController() {
    delete picker_.data();
}

AppProjects* ProjectsController::store() const {
    return model_ ? model_->projects() : nullptr;
}

void ProjectsController::modelSet(AppModel* model) {
    if (model) {
        follow(model->projects(), &AppProjects::spacesChanged, this,
               &ProjectsController::readProjects);
        follow(model->projects(), &AppProjects::recentlyDeletedSpaceChanged, this,
               &ProjectsController::deletedChanged);
        follow(model->projects(), &AppProjects::showsDeletedSpaceNoticeChanged, this,
               &ProjectsController::deletedChanged);
        follow(model, &AppModel::filesRevisionChanged, this, &ProjectsController::showDetail);
    }
    // Coming on screen: the first project is selected.
    ids_.clear();
    if (AppProjects* projects = store()) {
        for (const ProjectSpace& space : projects->spaces())
            ids_.push_back(space.id);
        if (!selected_ && !ids_.empty())
            selected_ = ids_.front();
    }
    readProjects();
    emit deletedChanged();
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
    const bool hadProjects = rows_.count() > 0;
    rows_.update(std::move(rows));
    // A project came, left or came back: keep the selection while it names one.
    if (ids != ids_) {
        ids_ = std::move(ids);
        selected_ = rules::selectionAfterChange(spaces, selected_);
    }
    if (hadProjects != (rows_.count() > 0))
        emit projectsChanged();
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

void ProjectsController::select(const QString& id) {
    setSelected(id.isEmpty() ? std::nullopt : std::optional(id.toStdString()));
}

// Each project gets a detail of its own: another project starts it afresh.
void ProjectsController::showDetail() {
    const ProjectSpace* space = shown();
    const std::string id = space ? space->id : std::string();
    const bool fresh = !detailStarted_ || id != detailFor_;
    detailStarted_ = true;
    detailFor_ = id;
    detail_.show(space ? &space->paths : nullptr, model_ ? model_->files() : SharedLibrary(),
                 model_ ? model_->filesRevision() : 0, fresh, services().executor);
}

void ProjectsController::openSheet(Sheet sheet, std::optional<ProjectSpace> space) {
    if (picker_) {
        picker_->deleteLater();
        picker_.clear();
    }
    sheet_ = sheet;
    sheetSpace_ = std::move(space);
    name_ = sheet == RenameSheet ? QString::fromStdString(sheetSpace_->name) : QString();
    if (sheet == AddFilesSheet && model_) {
        picker_ = new ProjectFilePicker(
            *sheetSpace_, model_->files(),
            [this, space = *sheetSpace_](std::vector<LibraryRecord> chosen) {
                if (AppProjects* projects = store())
                    projects->addToSpace(chosen, space);
            },
            services(), this);
    }
    emit sheetChanged();
    emit nameChanged();
}

void ProjectsController::newProject() {
    openSheet(CreateSheet, std::nullopt);
}

void ProjectsController::renameShown() {
    if (const ProjectSpace* space = shown())
        openSheet(RenameSheet, *space);
}

void ProjectsController::addFilesToShown() {
    if (const ProjectSpace* space = shown())
        openSheet(AddFilesSheet, *space);
}

void ProjectsController::closeSheet() {
    if (sheet_ == NoSheet)
        return;
    openSheet(NoSheet, std::nullopt);
}

QString ProjectsController::sheetIdentity() const {
    const std::string id = sheetSpace_ ? sheetSpace_->id : std::string();
    switch (sheet_) {
    case RenameSheet:
        return rules::sheetIdentity(rules::SheetKind::rename, id);
    case AddFilesSheet:
        return rules::sheetIdentity(rules::SheetKind::addFiles, id);
    case CreateSheet:
        return rules::sheetIdentity(rules::SheetKind::create, id);
    case NoSheet:
        break;
    }
    return {};
}

QString ProjectsController::sheetTitle() const {
    return sheet_ == RenameSheet ? QStringLiteral("Rename project")
                                 : QStringLiteral("Create a project");
}

QString ProjectsController::sheetSubtitle() const {
    if (sheet_ == RenameSheet && sheetSpace_)
        return rules::renameSubtitle(sheetSpace_->name);
    return QStringLiteral("Give it a name you\u2019ll recognize, like \u201cGoa trip\u201d or "
                          "\u201cPortfolio\u201d.");
}

QString ProjectsController::saveTitle() const {
    return sheet_ == RenameSheet ? QStringLiteral("Save name") : QStringLiteral("Create project");
}

void ProjectsController::setName(const QString& name) {
    if (name == name_)
        return;
    name_ = name;
    emit nameChanged();
}

bool ProjectsController::canSaveName() const {
    return !rules::cleanedName(name_).isEmpty();
}

bool ProjectsController::commitName() {
    if (sheet_ != RenameSheet && sheet_ != CreateSheet)
        return false;
    const QString cleaned = rules::cleanedName(name_);
    if (cleaned.isEmpty())
        return false;
    const Sheet sheet = sheet_;
    const std::optional<ProjectSpace> space = sheetSpace_;
    closeSheet(); // once: a second Return finds no sheet
    AppProjects* projects = store();
    if (!projects)
        return true;
    if (sheet == CreateSheet)
        setSelected(projects->createSpace(cleaned));
    else
        projects->renameSpace(*space, cleaned);
    return true;
}

void ProjectsController::deleteShown() {
    const ProjectSpace* space = shown();
    if (!space)
        return;
    deleting_ = *space;
    emit deletingChanged();
}

QString ProjectsController::deleteMessage() const {
    return deleting_ ? rules::deleteMessage(*deleting_) : QString();
}

QString ProjectsController::deleteButton() const {
    return deleting_ ? rules::deleteButton(deleting_->name) : QString();
}

void ProjectsController::confirmDelete() {
    if (!deleting_)
        return;
    const ProjectSpace space = *deleting_;
    deleting_.reset();
    if (AppProjects* projects = store()) {
        projects->removeSpace(space);
        setSelected(rules::selectionAfterDelete(projects->spaces(), selected_, space.id));
    }
    emit deletingChanged();
}

void ProjectsController::cancelDelete() {
    if (!deleting_)
        return;
    deleting_.reset();
    emit deletingChanged();
}

bool ProjectsController::showsNotice() const {
    const AppProjects* projects = store();
    return projects && projects->showsDeletedSpaceNotice() && projects->recentlyDeletedSpace();
}

QString ProjectsController::noticeText() const {
    const AppProjects* projects = store();
    return projects && projects->recentlyDeletedSpace()
               ? rules::deletedNotice(projects->recentlyDeletedSpace()->name)
               : QString();
}

bool ProjectsController::canRestore() const {
    const AppProjects* projects = store();
    return projects && projects->recentlyDeletedSpace();
}

QString ProjectsController::restoreLabel() const {
    const AppProjects* projects = store();
    return projects && projects->recentlyDeletedSpace()
               ? rules::restoreLabel(projects->recentlyDeletedSpace()->name)
               : QString();
}

void ProjectsController::restore() {
    AppProjects* projects = store();
    if (!projects || !projects->recentlyDeletedSpace())
        return;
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
