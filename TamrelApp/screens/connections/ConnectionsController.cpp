/*
 * Works out which files are connected to a focused file and publishes the links and the picker's
 * choices. Changes to the library, spaces, folders, selection or query lead to derive(), which
 * ignores repeated inputs and starts a keyed task, after a typing pause when there is a query; the
 * outcome reaches show() or fail(). A file picked by the user (focus_) wins over one followed from
 * the selection (followed_). presentation_ holds positions in files_, not paths, so show()
 * replaces both together and neither may be changed alone.
 */
#include "screens/connections/ConnectionsController.h"

#include "index/FileKind.h"
#include "model/AppModel.h"
#include "model/AppPlans.h"
#include "model/AppProjects.h"

namespace tamrel {

namespace {

RowTable<ConnectionRow> connectionRowTable() {
    using Row = const ConnectionRow&;
    // The path is the row's identity because two files can share a name. The size leaves as a
    // double, the number type of QML's JavaScript, exact for whole numbers up to 2^53.
    return {
        .roles = {{ConnectionRows::PathRole, "path",
                   [](Row r) { return QVariant(QString::fromStdString(r.file.path)); }},
                  {ConnectionRows::NameRole, "name",
                   [](Row r) { return QVariant(QString::fromStdString(r.file.name)); }},
                  {ConnectionRows::SizeRole, "size",
                   [](Row r) { return QVariant(static_cast<double>(r.file.size)); }},
                  {ConnectionRows::ModifiedAtRole, "modifiedAt",
                   [](Row r) { return QVariant(r.file.modifiedAt); }},
                  {ConnectionRows::SymbolRole, "symbol",
                   [](Row r) {
                       const std::string_view name = symbol(r.file.kind);
                       return QVariant(
                           QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
                   }},
                  {ConnectionRows::ReasonRole, "reason", [](Row r) { return QVariant(r.reason); }}},
        .displayRole = ConnectionRows::NameRole,
        .identity = [](Row r) { return QString::fromStdString(r.file.path); }};
}

} // namespace

ConnectionRows::ConnectionRows(QObject* parent) : RowListModel(connectionRowTable(), parent) {}

ConnectionsController::ConnectionsController(QObject* parent)
    : ScreenController(parent), related_(this) {}

void ConnectionsController::setChoiceQuery(const QString& query) {
    if (query == choiceQuery_)
        return;
    choiceQuery_ = query;
    emit choiceQueryChanged();
    derive();
}

QStringList ConnectionsController::choiceNames() const {
    // The prompt takes index 0, so choicePaths_[i] sits at i + 1 in the picker. choiceIndex() and
    // chooseFocus() both rely on that shift.
    return QStringList{QStringLiteral("Choose a file")} + choiceNames_;
}

int ConnectionsController::choiceIndex() const {
    // The picker names the file whose links show, chosen or followed (the choices list it).
    if (!presentation_.focus || !files_)
        return 0;
    const std::string& shown = (*files_)[*presentation_.focus].path;
    for (std::size_t i = 0; i < choicePaths_.size(); ++i)
        if (choicePaths_[i] == shown)
            return static_cast<int>(i) + 1;
    // The shown file is not among the choices, so the picker falls back to its prompt.
    return 0;
}

QString ConnectionsController::focusName() const {
    return presentation_.focus ? QString::fromStdString((*files_)[*presentation_.focus].name)
                               : QString();
}

QString ConnectionsController::focusPath() const {
    return presentation_.focus ? QString::fromStdString((*files_)[*presentation_.focus].path)
                               : QString();
}

void ConnectionsController::chooseFocus(int index) {
    std::optional<std::string> chosen;
    // Index 3 picks choicePaths_[2]. Index 0, a negative index or one past the end means no
    // choice.
    if (index > 0 && index <= static_cast<int>(choicePaths_.size()))
        chosen = choicePaths_[static_cast<std::size_t>(index) - 1];
    if (chosen == focus_)
        return;
    focus_ = std::move(chosen);
    // "Choose a file" follows the selected file again, or the library's first file.
    if (!focus_)
        followed_ = model_ && model_->selectedFile() ? std::optional(model_->selectedFile()->path)
                                                     : std::nullopt;
    derive();
}

void ConnectionsController::selectLink(const QString& path) {
    if (!model_ || !files_)
        return;
    const std::string wanted = path.toStdString();
    for (const ConnectionRow& link : related_.links()) {
        if (link.file.path != wanted)
            continue;
        // The flag is up only during these two calls, so a followSelection() they set off does not
        // move followed_ to the link, and the links on show keep their focus. The record and path
        // are copies and the loop ends here, as a selection change could lead to the rows being
        // replaced.
        selectingLink_ = true;
        model_->setSelectedFile(std::optional<LibraryRecord>(link.file));
        model_->setSelectedIDs({wanted});
        selectingLink_ = false;
        return;
    }
}

void ConnectionsController::followSelection() {
    // A selection that went (its file left the library) leaves the focus shown.
    if (!selectingLink_ && model_ && model_->selectedFile())
        followed_ = model_->selectedFile()->path;
    derive();
}

std::optional<std::string> ConnectionsController::focusKey() const {
    // With neither set, the calculation runs without a focus, and the file it settles on is then
    // stored in followed_.
    return focus_ ? focus_ : followed_;
}

void ConnectionsController::modelSet(AppModel* model) {
    // The task and the debounce are dropped so that derive() builds new ones from the new model's
    // services. Clearing lastKey_ keeps a chance match of revisions from passing as a repeat.
    task_.reset();
    typing_.reset();
    lastKey_.reset();
    followed_ =
        model && model->selectedFile() ? std::optional(model->selectedFile()->path) : std::nullopt;
    folders_ = model ? model->authorizedPaths() : std::vector<std::string>{};
    if (model) {
        follow(model, &AppModel::filesRevisionChanged, this, &ConnectionsController::derive);
        followLibraryAvailability([this] { emit presentationChanged(); });
        follow(model, &AppModel::selectedFileChanged, this,
               &ConnectionsController::followSelection);
        follow(foldersOf(model), &AppFolders::rootsChanged, this,
               &ConnectionsController::readFolders);
        follow(model->projects(), &AppProjects::spacesRevisionChanged, this,
               &ConnectionsController::derive);
        follow(model->plans(), &AppPlans::filesTrashed, this, &ConnectionsController::dropTrashed);
    }
    // Clears what belonged to the former library first, since derive() returns at once when there
    // is no model.
    show(nullptr, {});
    derive();
}

void ConnectionsController::readFolders() {
    std::vector<std::string> folders = model_ ? model_->authorizedPaths() : folders_;
    // The signal can arrive with the same paths, and then the links on show need not be cleared.
    if (folders == folders_)
        return;
    folders_ = std::move(folders);
    // The presentation goes at once and the library as it stands is derived again right away,
    // so the picker does not stay empty until an unrelated change.
    show(nullptr, {});
    // The screen was just emptied, but revisions, focus and query may all be unchanged. Without a
    // new count here derive() would see the same key and leave it empty.
    ++resets_;
    derive();
}

// The links go before the connections are worked out again for the library without them.
void ConnectionsController::dropTrashed(const std::set<std::string>& paths) {
    if (!files_)
        return;
    // Edits a copy, so presentation_ stays intact for the size comparison below. The remaining
    // positions still hold because the same files_ is shown again.
    ConnectionsPresentation kept = presentation_;
    std::erase_if(kept.related, [&](const ConnectionsPresentation::Link& link) {
        return paths.contains((*files_)[link.file].path);
    });
    // When no trashed path was linked, nothing is rebuilt and no signal goes out.
    if (kept.related.size() != presentation_.related.size())
        show(files_, std::move(kept));
}

void ConnectionsController::derive() {
    if (!model_)
        return;
    // Made on the first derivation after a model is set, because modelSet() resets both.
    if (!task_) {
        const TaskServices services = this->services();
        task_ = std::make_unique<KeyedTask<ConnectionsPresentationKey, ConnectionsPresentation>>(
            services.executor, BackgroundExecutor::Priority::utility);
        typing_ = std::make_unique<Debounce>(services.clock, kTypingPause);
    }
    // The revisions stand in for the library and the spaces, so finding a repeat does not mean
    // comparing their contents.
    ConnectionsPresentationKey key{model_->filesRevision(), model_->projects()->spacesRevision(),
                                   focusKey(), choiceQuery_, resets_};
    if (key == lastKey_)
        return;
    lastKey_ = key;
    // Both stop before the empty-library exit below, so that work running or waiting for an older
    // key does not replace the newer state.
    task_->cancel();
    typing_->cancel();
    const SharedLibrary files = model_->files();
    if (files->empty()) {
        show(files, {});
        return;
    }
    // The captures hold this library snapshot and a copy of the spaces until the work is done. The
    // worker gets its own copy of presenting_ too, so it does not touch the controller's members.
    auto launch = [this, key, files, spaces = model_->projects()->spaces()] {
        task_->start(
            key,
            [files, spaces, focus = key.focus, query = key.choiceQuery, presenting = presenting_](
                std::stop_token stop) { return presenting(*files, spaces, focus, query, stop); },
            [this, files, focus = key.focus](ConnectionsPresentation presentation) {
                // Shown for want of a choice (the first file, or the one in place of a selected
                // file that left), the focus is kept: a library that changes around it, a newer
                // first file, leaves it.
                if (!focus_ && followed_ == focus && presentation.focus)
                    followed_ = (*files)[*presentation.focus].path;
                // Shows the snapshot the work was done on, not the model's current library,
                // because the positions in the result fit only that one.
                show(files, std::move(presentation));
            },
            [this](std::exception_ptr error) { fail(error); });
    };
    // Without a query the work starts at once. With one, other changes wait for the pause too, and
    // each new key restarts it.
    if (choiceQuery_.isEmpty())
        launch();
    else
        typing_->schedule(std::move(launch));
}

void ConnectionsController::fail(std::exception_ptr error) {
    // Cleared first so that an older message cannot remain when the exception carries no text. The
    // links already on show are left in place.
    errorText_.clear();
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        errorText_ = QString::fromUtf8(failure.what());
    } catch (...) {
    }
    // Covers exceptions that are not std::exception as well as an empty what().
    if (errorText_.isEmpty())
        errorText_ = QStringLiteral("The connections could not be worked out.");
    emit presentationChanged();
}

void ConnectionsController::show(SharedLibrary files, ConnectionsPresentation presentation) {
    errorText_.clear();
    files_ = std::move(files);
    presentation_ = std::move(presentation);
    // Read from the model, not from the argument: show(nullptr, {}) only clears the screen, and
    // the library may still have files.
    hasLibrary_ = model_ && !model_->files()->empty();
    choicePaths_.clear();
    choiceNames_.clear();
    std::vector<ConnectionRow> rows;
    if (files_) {
        // Names and paths are added in step, so one index serves both lists. Without files_ the
        // positions have nothing to refer to, and both lists and the rows stay empty.
        for (std::uint32_t position : presentation_.choices) {
            const LibraryRecord& record = (*files_)[position];
            choicePaths_.push_back(record.path);
            choiceNames_.append(QString::fromStdString(record.name));
        }
        for (const ConnectionsPresentation::Link& link : presentation_.related)
            rows.push_back({(*files_)[link.file], QString::fromStdString(link.reason)});
    }
    // The rows change before the signal, so a listener finds the focus, choices and links in
    // agreement.
    related_.update(std::move(rows));
    emit presentationChanged();
}

} // namespace tamrel

#include "moc_ConnectionsController.cpp"
