/*
 * Passes the library screen's reads and commands on to the application model and to its plans,
 * projects and folders. The constructor ties their change signals to those of the LibrarySource
 * interface, and a listener then reads the new value back through the getters. Each call checks
 * the guarded model pointer first: without a model the getters give empty values,
 * libraryUnavailable() gives true, and the commands do nothing. Searching and paging are
 * coroutines that end when the model's own task ends.
 */
#include "screens/library/AppModelLibrarySource.h"

#include "model/AppFolders.h"
#include "model/AppModel.h"
#include "model/AppPlans.h"
#include "model/AppProjects.h"

namespace tamrel {

namespace {

// One empty list serves all calls, so a caller that compares snapshots by pointer sees no change
// between two empty answers.
const SharedLibrary& noFiles() {
    static const SharedLibrary none = std::make_shared<const LibraryList>();
    return none;
}

const SharedResults& noResults() {
    static const SharedResults none = std::make_shared<const std::vector<LibraryRecord>>();
    return none;
}

} // namespace

AppModelLibrarySource::AppModelLibrarySource(AppModel* model, QObject* parent)
    : LibrarySource(parent), model_(model) {
    // Without a model nothing is connected, so this source stays silent and answers with its
    // fallbacks.
    if (!model)
        return;
    connect(model, &AppModel::filesRevisionChanged, this, &LibrarySource::filesChanged);
    connect(model, &AppModel::resultsRevisionChanged, this, &LibrarySource::resultsChanged);
    connect(model, &AppModel::queryChanged, this, &LibrarySource::queryChanged);
    connect(model, &AppModel::libraryKindChanged, this, &LibrarySource::libraryKindChanged);
    connect(model, &AppModel::libraryPresetChanged, this, &LibrarySource::libraryPresetChanged);
    // Two model signals feed one paging signal, so a listener must read both
    // hasMoreSearchResults() and isLoadingMoreSearchResults() again.
    connect(model, &AppModel::hasMoreSearchResultsChanged, this,
            &LibrarySource::searchPagingChanged);
    connect(model, &AppModel::isLoadingMoreSearchResultsChanged, this,
            &LibrarySource::searchPagingChanged);
    connect(model, &AppModel::selectedIDsChanged, this, &LibrarySource::selectedIDsChanged);
    connect(model, &AppModel::selectedFileChanged, this, &LibrarySource::selectedFileChanged);
    connect(model, &AppModel::isCopyingTextChanged, this, &LibrarySource::copyTextChanged);
    connect(model, &AppModel::copyTextMessageChanged, this, &LibrarySource::copyTextChanged);
    connect(model->plans(), &AppPlans::actionsChanged, this, &LibrarySource::receiptsChanged);
    // The signal says that the proposed plan changed, not that there is one. The check keeps a
    // change to no plan from being announced as an opened review.
    connect(model->plans(), &AppPlans::proposedPlanChanged, this, [this] {
        if (reviewIsOpen())
            emit reviewOpened();
    });
    connect(model->projects(), &AppProjects::savedSearchesChanged, this,
            &LibrarySource::savedSearchesChanged);
    connect(model->folders(), &AppFolders::libraryUnavailableChanged, this,
            &LibrarySource::libraryUnavailableChanged);
}

bool AppModelLibrarySource::libraryUnavailable() const {
    // With no model there is no library to show, so this is the one getter whose fallback is true.
    return !model_ || model_->folders()->libraryUnavailable();
}

SharedLibrary AppModelLibrarySource::files() const {
    // A model whose own pointer is still null gets the empty list too, so the caller receives a
    // list it can dereference.
    return model_ && model_->files() ? model_->files() : noFiles();
}

SharedResults AppModelLibrarySource::results() const {
    return model_ && model_->sharedResults() ? model_->sharedResults() : noResults();
}

quint64 AppModelLibrarySource::filesRevision() const {
    return model_ ? model_->filesRevision() : 0;
}

quint64 AppModelLibrarySource::resultsRevision() const {
    return model_ ? model_->resultsRevision() : 0;
}

QString AppModelLibrarySource::query() const {
    return model_ ? model_->query() : QString();
}

void AppModelLibrarySource::setQuery(const QString& query) {
    if (model_)
        model_->setQuery(query);
}

std::optional<FileKind> AppModelLibrarySource::libraryKind() const {
    return model_ ? model_->libraryKind() : std::nullopt;
}

void AppModelLibrarySource::setLibraryKind(std::optional<FileKind> kind) {
    if (model_)
        model_->setLibraryKind(kind);
}

QString AppModelLibrarySource::libraryPreset() const {
    return model_ ? model_->libraryPreset() : QString();
}

bool AppModelLibrarySource::hasMoreSearchResults() const {
    return model_ && model_->hasMoreSearchResults();
}

bool AppModelLibrarySource::isLoadingMoreSearchResults() const {
    return model_ && model_->isLoadingMoreSearchResults();
}

std::set<std::string> AppModelLibrarySource::selectedIDs() const {
    return model_ ? model_->selectedIDs() : std::set<std::string>();
}

void AppModelLibrarySource::setSelectedIDs(std::set<std::string> ids) {
    if (model_)
        model_->setSelectedIDs(std::move(ids));
}

std::optional<LibraryRecord> AppModelLibrarySource::selectedFile() const {
    return model_ ? model_->selectedFile() : std::nullopt;
}

void AppModelLibrarySource::setSelectedFile(std::optional<LibraryRecord> file) {
    if (model_)
        model_->setSelectedFile(std::move(file));
}

bool AppModelLibrarySource::isCopyingText() const {
    return model_ && model_->isCopyingText();
}

std::optional<QString> AppModelLibrarySource::copyTextMessage() const {
    return model_ ? model_->copyTextMessage() : std::nullopt;
}

QCoro::Task<> AppModelLibrarySource::search() {
    // The guarded copy lives in the coroutine's frame. Nothing after the await touches this
    // object, so the search does not depend on the source outliving it.
    const QPointer<AppModel> model = model_;
    if (!model)
        co_return;
    // The named local keeps the model's task in the frame until the await is over.
    auto searching = model->search();
    co_await searching;
}

QCoro::Task<> AppModelLibrarySource::loadMoreSearchResults() {
    const QPointer<AppModel> model = model_;
    if (!model)
        co_return;
    auto loading = model->loadMoreSearchResults();
    co_await loading;
}

void AppModelLibrarySource::copyIndexedText(const std::vector<LibraryRecord>& files) {
    if (model_)
        model_->copyIndexedText(files);
}

void AppModelLibrarySource::proposeTrash(const std::vector<LibraryRecord>& files) {
    if (model_)
        model_->plans()->proposeTrash(files);
}

// A review counts as open for as long as the plans hold a proposed plan.
bool AppModelLibrarySource::reviewIsOpen() const {
    return model_ && model_->plans()->proposedPlan().has_value();
}

const ActionReceipt* AppModelLibrarySource::newestReceipt() const {
    return model_ ? model_->plans()->newestAction() : nullptr;
}

// Looks in the newest receipt alone and takes the first rename entry with exactly this original
// path. If a.txt was renamed to b.txt, a.txt gives b.txt. Once that entry is marked restored, or a
// later action becomes the newest, a.txt gives nothing.
std::optional<std::string> AppModelLibrarySource::renamedTo(const std::string& path) const {
    const ActionReceipt* newest = newestReceipt();
    if (!newest)
        return std::nullopt;
    for (const ActionEntry& entry : newest->entries)
        if (entry.operation == FileOperation::rename && !entry.restored &&
            entry.originalPath == path)
            return entry.currentPath;
    return std::nullopt;
}

void AppModelLibrarySource::saveSearch(const QString& name) {
    if (model_)
        model_->projects()->saveSearch(name);
}

// Compares the trimmed texts, case included, so " invoices " finds a search saved as "invoices"
// but not one saved as "Invoices". A blank query names nothing, and the first match wins when two
// saved searches share a query.
std::optional<QString> AppModelLibrarySource::savedSearchNamed(const QString& query) const {
    const QString wanted = query.trimmed();
    if (!model_ || wanted.isEmpty())
        return std::nullopt;
    for (const SavedSearch& search : model_->projects()->savedSearches())
        if (QString::fromStdString(search.query).trimmed() == wanted)
            return QString::fromStdString(search.name);
    return std::nullopt;
}

} // namespace tamrel

#include "moc_AppModelLibrarySource.cpp"
