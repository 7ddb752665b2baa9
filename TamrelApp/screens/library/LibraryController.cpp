/*
 * Runs the library screen between a LibrarySource and the list models the view shows. Source
 * signals lead to runPresentation(), which filters and orders a snapshot in the background, and
 * applyPresentation() hands the result to the files, folders and folder-files lists. Text changes
 * also start a debounced search, whose results come back as another source signal. Nearly every
 * change ends in refresh(), which recomputes the view's derived values as one block. Selection
 * lives in the source; selected_ is the copy the lists read. attach() must have run before there
 * is anything to show.
 */
#include "screens/library/LibraryController.h"

#include "index/QueryParser.h"
#include "kit/DisplayFormat.h"
#include "model/AppModel.h"
#include "screens/library/AppModelLibrarySource.h"
#include "screens/library/LibraryTexts.h"

#include <QGuiApplication>
#include <QLocale>
#include <algorithm>

namespace tamrel {

namespace {

// Seconds without a text change before the model is asked to search, so fast typing does not start
// a search per keystroke.
constexpr double kSearchPause = 0.2;
// How long a search's outcome must stand, nothing typed or pending, to be the answer to the text.
constexpr double kSettlePause = 0.5;

// Shows up to one more page of `total`; whether anything changed.
bool showMore(FilePageWindow& page, std::size_t total) {
    const std::int64_t before = page.limit;
    page.loadMore(static_cast<std::int64_t>(total));
    return page.limit != before;
}

std::optional<FileOrdering> orderingFromTitle(const QString& title) {
    return fileOrderingFromTitle(title.toStdString());
}

} // namespace

LibraryController::LibraryController(QObject* parent)
    : ScreenController(parent), files_(this), folders_(this), folderFiles_(this) {
    // Both lists get the address of the one selected_ set, so it must stay in place for as long as
    // they use it.
    files_.setSelection(&selected_);
    folderFiles_.setSelection(&selected_);
}

LibraryController::~LibraryController() = default;

// The model and the end of component loading can come in either order. Whichever comes second
// attaches, and the source_ test keeps it from happening twice.
void LibraryController::modelSet(AppModel* model) {
    if (completed_ && model && !source_) {
        ownedSource_ = std::make_unique<AppModelLibrarySource>(model);
        attach(ownedSource_.get(), services());
    }
}

void LibraryController::componentComplete() {
    completed_ = true;
    if (model_ && !source_) {
        ownedSource_ = std::make_unique<AppModelLibrarySource>(model_);
        attach(ownedSource_.get(), services());
    }
}

// The source is borrowed here; ownedSource_ keeps it alive when this class made it. The task and
// both debounces must exist before start(), which uses them at once.
void LibraryController::attach(LibrarySource* source, TaskServices services) {
    source_ = source;
    presentationTask_ = std::make_unique<KeyedTask<LibraryPresentationKey, SharedPresented>>(
        services.executor, BackgroundExecutor::Priority::utility);
    searchDebounce_ = std::make_unique<Debounce>(services.clock, kSearchPause);
    settleDebounce_ = std::make_unique<Debounce>(services.clock, kSettlePause);
    // Moved from last, after the executor and clock have been taken out of it above.
    useServices(std::move(services));
    start();
}

// Connects first and then reads the present state once, because whatever the source already held
// will not be signalled.
void LibraryController::start() {
    LibrarySource* source = source_;
    connect(source, &LibrarySource::receiptsChanged, this, &LibraryController::readNewestReceipt);
    // A review that opens while the library shows is of a file it shows, whichever control asked
    // for it (Quick Search's file menu shows the file here first): its outcome is told here. One
    // already open as the library comes up was asked for on the way to it.
    connect(source, &LibrarySource::reviewOpened, this, &LibraryController::reviewOpening);
    if (source->reviewIsOpen())
        reviewOpening();
    connect(source, &LibrarySource::filesChanged, this, [this] {
        // While a search shows, the list comes from the results, so a library change needs no new
        // presentation. The refresh still runs, as it tells an empty library from a search without
        // matches.
        if (!isSearching())
            runPresentation();
        refresh();
    });
    connect(source, &LibrarySource::resultsChanged, this, [this] {
        if (isSearching())
            runPresentation();
        refresh();
    });
    connect(source, &LibrarySource::queryChanged, this, [this] {
        // An action's outcome belongs to the list it was confirmed in, not the next search's.
        clearActionOutcome();
        onFiltersChanged();
        scheduleSearch();
    });
    connect(source, &LibrarySource::libraryKindChanged, this, [this] { onFiltersChanged(); });
    connect(source, &LibrarySource::libraryPresetChanged, this, [this] { onFiltersChanged(); });
    connect(source, &LibrarySource::selectedIDsChanged, this, [this] {
        // select() sets the ids and the file in two steps and runs this rule itself afterwards.
        if (!inClick_)
            onSelectedIDsChanged();
    });
    connect(source, &LibrarySource::selectedFileChanged, this, [this] {
        showSelectedFile();
        refresh();
    });
    connect(source, &LibrarySource::searchPagingChanged, this, [this] { refresh(); });
    connect(source, &LibrarySource::copyTextChanged, this, [this] { refresh(); });
    connect(source, &LibrarySource::savedSearchesChanged, this, [this] { refresh(); });
    connect(source, &LibrarySource::libraryUnavailableChanged, this, [this] { refresh(); });
    selected_ = source->selectedIDs();
    runPresentation();
    scheduleSearch(); // the search also runs when the screen is shown
    refresh();
}

// Any text counts, even a single space; only an empty query shows the whole library.
bool LibraryController::isSearching() const {
    return source_ && !source_->query().isEmpty();
}

// Names all that decides the list: text, data revision, kind, preset and ordering. Two equal keys
// mean the same list, so whatever newly affects the list must be added here.
LibraryPresentationKey LibraryController::presentationKey() const {
    LibraryPresentationKey key;
    if (!source_)
        return key;
    key.query = source_->query();
    // The revision follows the mode, so library changes leave a search's key as it is, and the
    // other way round.
    key.sourceRevision =
        key.query.isEmpty() ? source_->filesRevision() : source_->resultsRevision();
    key.kind = source_->libraryKind();
    key.preset = source_->libraryPreset();
    key.ordering = ordering_;
    return key;
}

void LibraryController::runPresentation() {
    if (!source_)
        return;
    const LibraryPresentationKey key = presentationKey();
    // Happens when a filter is changed and changed back before the run ends; the pending run would
    // replace the right list with one no longer wanted.
    if (presentedKey_ == key) {
        presentationTask_->cancel(); // back to what is shown already
        return;
    }
    // The same snapshot keeps its records object, and with it the orders and folders earlier
    // presentations built.
    std::shared_ptr<const PresentedRecords> records;
    if (isSearching()) {
        const SharedResults results = source_->results();
        if (!resultsSnapshot_ || !resultsSnapshot_->holds(results))
            resultsSnapshot_ = std::make_shared<const PresentedRecords>(results);
        records = resultsSnapshot_;
    } else {
        const SharedLibrary library = source_->files();
        if (!librarySnapshot_ || !librarySnapshot_->holds(library))
            librarySnapshot_ = std::make_shared<const PresentedRecords>(library);
        records = librarySnapshot_;
    }
    // Nothing to filter, so the empty list is applied at once and a pending run for earlier
    // records is cancelled.
    if (records->empty()) {
        presentationTask_->cancel();
        applyPresentation(std::make_shared<const Presented>(Presented{records, {}}), key);
        return;
    }
    const std::string preset = key.preset.toStdString();
    // The work captures its inputs by value and leaves the controller alone. Only the second
    // function, which takes the finished result, uses this.
    presentationTask_->start(
        key,
        [records, kind = key.kind, preset, ordering = key.ordering](std::stop_token stop) {
            LibraryPresentation presentation =
                LibraryPresentation::make(*records, kind, preset, ordering, stop);
            return std::make_shared<const Presented>(Presented{records, std::move(presentation)});
        },
        [this, key](SharedPresented presented) {
            // A newer key would have replaced this run; the source may still have moved on.
            if (presentationKey() == key)
                applyPresentation(std::move(presented), key);
        });
    refresh();
}

// Keep the order: the lists below are given pointers into presented_, and refresh() compares
// presentedKey_ with the wanted key to tell whether the list is current.
void LibraryController::applyPresentation(SharedPresented presented,
                                          const LibraryPresentationKey& key) {
    presented_ = std::move(presented);
    presentedKey_ = key;
    const LibraryPresentation& presentation = presented_->presentation;
    // The positions are passed together with presented_, the object that holds them, and index
    // into its records.
    files_.setContent(presented_->records,
                      LibraryFileListModel::Positions(presented_, &presentation.files),
                      filePage_.limit);
    folders_.setContent(LibraryFolderListModel::Folders(presented_, &presentation.parentPaths),
                        folderPage_.limit);
    updateFolderFiles();
    // Comes after the lists have their content, since it asks them whether the file is shown and
    // may then widen the page.
    showSelectedFile();
    refresh();
}

// Widens the pages until the selected file is among the rows shown. The columns need both its
// folder and its place in that folder; the other layouts need its place in the full list.
void LibraryController::showSelectedFile() {
    const std::optional<LibraryRecord> selected = source_ ? source_->selectedFile() : std::nullopt;
    if (!selected || !presented_)
        return;
    const LibraryPresentation& presentation = presented_->presentation;
    const PresentedRecords& records = *presented_->records;
    const auto indexOf = [&](const std::vector<LibraryPresentation::Position>& positions) {
        const auto found = std::find_if(positions.begin(), positions.end(), [&](auto position) {
            return records[position].path == selected->path;
        });
        // -1 says that the file is not in this list, for example because the filters hide it.
        return found == positions.end() ? std::int64_t{-1}
                                        : static_cast<std::int64_t>(found - positions.begin());
    };
    const auto count = [](const auto& list) { return static_cast<std::int64_t>(list.size()); };
    bool widened = false;
    if (layout_ != Columns) {
        if (files_.rowOf(QString::fromStdString(selected->path)) >= 0)
            return;
        widened = filePage_.showEntry(indexOf(presentation.files), count(presentation.files));
    } else if (const std::optional<std::string> active = activeFolderPath()) {
        const auto& parents = presentation.parentPaths;
        // activeFolderPath() returns an entry of this same list, so the search finds it and the
        // difference is a valid index.
        const auto folder = std::find(parents.begin(), parents.end(), *active) - parents.begin();
        widened = folderPage_.showEntry(folder, count(parents));
        const auto& files = presentation.filesOf(*active);
        // showEntry() stands before the || so that it runs even when the folder page was widened
        // already.
        widened = filePage_.showEntry(indexOf(files), count(files)) || widened;
    }
    if (widened)
        updateLimits();
}

// Without an active folder the list is emptied, so that files of an earlier presentation do not
// linger in the column.
void LibraryController::updateFolderFiles() {
    const std::optional<std::string> active = activeFolderPath();
    if (!presented_ || !active) {
        folderFiles_.setContent({}, {}, filePage_.limit);
        return;
    }
    const auto& positions = presented_->presentation.filesOf(*active);
    folderFiles_.setContent(presented_->records,
                            LibraryFileListModel::Positions(presented_, &positions),
                            filePage_.limit);
}

// The chosen folder counts only while the presentation lists it; otherwise the first folder stands
// in. folder_ itself is kept, so the choice takes effect again if a later presentation brings the
// folder back.
std::optional<std::string> LibraryController::activeFolderPath() const {
    if (!presented_ || presented_->presentation.parentPaths.empty())
        return std::nullopt;
    const auto& parents = presented_->presentation.parentPaths;
    if (!folder_.isEmpty()) {
        const std::string chosen = folder_.toStdString();
        if (std::find(parents.begin(), parents.end(), chosen) != parents.end())
            return chosen;
    }
    return parents.front();
}

void LibraryController::scheduleSearch() {
    if (!searchDebounce_)
        return;
    searchDebounce_->schedule([this] { runSearch(); });
}

// Several runs can overlap when the text changes during a slow search, so a count is kept rather
// than a flag.
QCoro::Task<> LibraryController::runSearch() {
    // The screen can be closed during the search, so both objects are held by guarded pointers and
    // checked again after the await.
    const QPointer<LibraryController> self(this);
    const QPointer<LibrarySource> source = source_;
    if (!source)
        co_return;
    ++searchesRunning_;
    try {
        // An exception of this type goes no further than this block: the count must still come
        // down, or tellSettledSearch() would wait for good.
        auto searching = source->search(); // the model publishes what it finds
        co_await searching;
    } catch (const std::exception&) {
    }
    if (!self)
        co_return;
    --searchesRunning_;
    // Also restarts the wait for the outcome to settle, now that this search no longer holds it
    // back.
    refresh();
}

// Announces a search's answer once, after refresh() has had no call for the length of the settle
// pause. A return here is not final, as the next refresh() schedules another try.
void LibraryController::tellSettledSearch() {
    // Still on the way to the answer: a keystroke's search waits or runs, or the list shown is
    // not yet the one for the text.
    if (!isSearching() || searchDebounce_->isPending() || searchesRunning_ > 0 || !presentedKey_ ||
        !(*presentedKey_ == presentationKey()))
        return;
    if (derived_.contentState != NoMatches && derived_.contentState != Files &&
        derived_.contentState != Unavailable)
        return;
    // Text, count and state together identify an answer. The same text is told again if its count
    // changes, and refresh() forgets the answer once the search is left.
    const QString told = derived_.query + QLatin1Char('\n') + derived_.bottomCount +
                         QString::number(derived_.contentState);
    if (told == toldSearch_)
        return;
    // Noted before the check below, so an answer held back by a review is not told late, when the
    // review closes.
    toldSearch_ = told;
    // A file action's review speaks while it is open, and then the outcome line, which says what
    // the action did to this list: the count it leaves is no search's answer (Quick Search shows
    // the search its Trash review is over here, and the Trash takes a file out of it).
    if (source_->reviewIsOpen() || !outcome_.text().isEmpty())
        return;
    emit searchSettled();
}

void LibraryController::onFiltersChanged() {
    // The selection and the pages belong to what was listed before.
    source_->setSelectedIDs({});
    source_->setSelectedFile(std::nullopt);
    // Must come before the new presentation is started, so that its list opens on the first page
    // with no folder chosen.
    resetPages();
    emit listReplaced();
    // The old list stays on screen until the new one is ready; in the meantime hasCurrentFilters
    // is false and loading more files is refused.
    runPresentation();
    refresh();
}

void LibraryController::resetPages() {
    filePage_.reset();
    folderPage_.reset();
    // The anchor and current row are indexes into the old list and would point at other files in
    // the new one.
    table_ = {};
    if (!folder_.isEmpty()) {
        folder_.clear();
        emit folderChanged();
    }
    updateLimits();
    updateFolderFiles();
}

// One file limit serves the full list and the folder's list, so widening either widens both.
void LibraryController::updateLimits() {
    files_.setLimit(filePage_.limit);
    folderFiles_.setLimit(filePage_.limit);
    folders_.setLimit(folderPage_.limit);
    refresh();
}

void LibraryController::onSelectedIDsChanged() {
    selected_ = source_->selectedIDs();
    // The address is the same as before, but the set behind it has changed and the lists have to
    // be told.
    files_.setSelection(&selected_);
    folderFiles_.setSelection(&selected_);
    followSelection();
    refresh();
}

// Derives the file for the details from the selected ids, so the two cannot drift apart when the
// ids change elsewhere. With no focused path the details are cleared.
void LibraryController::followSelection() {
    const std::optional<std::string> focused = libraryselection::focusedPath(selected_);
    if (!focused) {
        source_->setSelectedFile(std::nullopt);
        return;
    }
    // Searched in the published library, also while a search is shown.
    const SharedLibrary library = source_->files();
    if (library)
        for (const LibraryRecord& record : *library)
            if (record.path == *focused) {
                source_->setSelectedFile(record);
                return;
            }
    // A focused path that the library does not hold clears the details, even if select() has just
    // set a record for it from a search's results.
    source_->setSelectedFile(std::nullopt);
}

// Looks through all presented files, including those beyond the page limit. The pointer leads into
// presented_, so it must not be kept past the next presentation.
const LibraryRecord* LibraryController::presentedRecord(const std::string& path) const {
    if (!presented_)
        return nullptr;
    for (const auto position : presented_->presentation.files)
        if ((*presented_->records)[position].path == path)
            return &(*presented_->records)[position];
    return nullptr;
}

void LibraryController::select(const QString& path, bool control) {
    if (!source_)
        return;
    const std::string clicked = path.toStdString();
    const std::set<std::string> before = source_->selectedIDs();
    const std::set<std::string> after =
        libraryselection::click(before, clicked, selectingFiles_ || control);
    // Holds off the selectedIDsChanged handler until both the ids and the file are set; otherwise
    // it would act on new ids with the old file.
    inClick_ = true;
    source_->setSelectedIDs(after);
    const LibraryRecord* record = presentedRecord(clicked);
    // A click that takes the file out of the selection leaves no file for the details.
    source_->setSelectedFile(after.contains(clicked) && record ? std::optional(*record)
                                                               : std::nullopt);
    inClick_ = false;
    // The selection-change rule has the last word, as it does for any other change.
    if (after != before)
        onSelectedIDsChanged();
}

void LibraryController::selectClicked(const QString& path) {
    select(path, QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier));
}

// Opens the folder of the selected file and returns whether it did.
bool LibraryController::openSelectedFolder() {
    const std::string selected = selectedFilePath().toStdString();
    // A folder chosen while this same file was selected stays open. Once the selection moves on,
    // its folder may be opened again.
    if ((!folder_.isEmpty() && selectionAtFolderChoice_ == selectedFilePath()) ||
        selected.empty() || !presented_)
        return false;
    const LibraryPresentation& presentation = presented_->presentation;
    const PresentedRecords& records = *presented_->records;
    // The folder is found by membership, not by cutting up the path, so it is one that the
    // presentation lists.
    for (const std::string& parent : presentation.parentPaths)
        for (const LibraryPresentation::Position position : presentation.filesOf(parent))
            if (records[position].path == selected) {
                setFolder(QString::fromStdString(parent));
                return true;
            }
    return false;
}

// A folder can itself be a listed record, and choosing it then selects it as well. Otherwise the
// selection is cleared, as it belonged to the folder left. In select mode the collected selection
// stays untouched.
void LibraryController::chooseFolder(const QString& folder) {
    if (source_ && !selectingFiles_) {
        if (presentedRecord(folder.toStdString()))
            select(folder, false);
        else
            clearSelection();
    }
    setFolder(folder);
    // Chosen with this selection, even when the folder was already open: the columns keep it.
    selectionAtFolderChoice_ = selectedFilePath();
}

void LibraryController::clearSelection() {
    if (!source_ || source_->selectedIDs().empty())
        return;
    source_->setSelectedIDs({});
    onSelectedIDsChanged();
}

void LibraryController::tableClick(int row, bool control, bool shift) {
    if (!source_ || row < 0)
        return;
    // The selection can change outside the table, so it is read afresh; the anchor and current row
    // carry over from the last click or key.
    table_.selected = source_->selectedIDs();
    table_ = libraryselection::tableClick(files_.shownPaths(), table_,
                                          static_cast<std::size_t>(row), control, shift);
    // Only the ids are set here. The selected file follows through the selectedIDsChanged handler.
    source_->setSelectedIDs(table_.selected);
}

int LibraryController::shownRowOf(const QString& path) {
    return path.isEmpty() ? -1 : files_.rowOf(path);
}

int LibraryController::tableMove(int delta, bool shift) {
    return moveTable([&](const std::vector<std::string>& shown) {
        return libraryselection::tableMove(shown, table_, delta, shift);
    });
}

int LibraryController::tableMoveTo(int row, bool shift) {
    if (row < 0)
        return -1;
    return moveTable([&](const std::vector<std::string>& shown) {
        return libraryselection::tableMoveTo(shown, table_, static_cast<std::size_t>(row), shift);
    });
}

// Shared frame for the keyboard moves: brings table_ up to date, applies the given move to the
// shown paths, and returns the new current row, or -1 for none.
int LibraryController::moveTable(
    const std::function<libraryselection::TableSelection(const std::vector<std::string>&)>& move) {
    if (!source_)
        return -1;
    table_.selected = source_->selectedIDs();
    const std::vector<std::string> shown = files_.shownPaths();
    // A file chosen elsewhere (in another layout, by a search) is where the keys go on from.
    const bool onSelection = table_.current && *table_.current < shown.size() &&
                             table_.selected.contains(shown[*table_.current]);
    // If the current row is 2 but that file is not selected, and the selected file is in row 7,
    // both the current row and the anchor go to 7 before the move.
    if (const int chosen = shownRowOf(selectedFilePath()); !onSelection && chosen >= 0)
        table_.current = table_.anchor = static_cast<std::size_t>(chosen);
    table_ = move(shown);
    source_->setSelectedIDs(table_.selected);
    return table_.current ? static_cast<int>(*table_.current) : -1;
}

void LibraryController::toggleSelectMode() {
    selectingFiles_ = !selectingFiles_;
    // Entering the mode starts from an empty selection; leaving it keeps what was collected.
    if (selectingFiles_ && source_) {
        source_->setSelectedIDs({});
        source_->setSelectedFile(std::nullopt);
    }
    emit selectingFilesChanged();
    refresh();
}

void LibraryController::setKindValue(const QString& raw) {
    if (!source_)
        return;
    const std::optional<FileKind> kind =
        raw.isEmpty() ? std::nullopt : fileKindFromRawValue(raw.toStdString());
    // Choosing the kind already set would otherwise risk clearing the selection and pages for
    // nothing.
    if (source_->libraryKind() != kind)
        source_->setLibraryKind(kind);
}

void LibraryController::setQuery(const QString& query) {
    if (source_)
        source_->setQuery(query);
}

void LibraryController::setLayout(Layout layout) {
    // The value may come from QML as a bare number, so anything but the three known layouts is
    // refused.
    if (layout_ == layout || (layout != Grid && layout != List && layout != Columns))
        return;
    layout_ = layout;
    // The columns show the folder of the file selected in the layout left, before they show: the
    // keyboard enters them on the file the details name.
    if (layout_ == Columns)
        openSelectedFolder();
    // Reads layout_, so it must run after the change: the new layout may need a wider page to show
    // the file.
    showSelectedFile();
    emit layoutChanged();
    refresh();
}

QString LibraryController::ordering() const {
    return QString::fromUtf8(tamrel::title(ordering_));
}

void LibraryController::setOrdering(const QString& text) {
    const std::optional<FileOrdering> ordering = orderingFromTitle(text);
    if (!ordering || *ordering == ordering_)
        return;
    ordering_ = *ordering;
    emit orderingChanged();
    // The ordering belongs to this class and no source signal follows, so the steps are taken
    // here. Unlike a filter change, this keeps the selection, since the same files remain listed.
    resetPages();
    runPresentation();
    refresh();
}

void LibraryController::setOrderingIndex(int index) {
    if (index >= 0 && index < static_cast<int>(kAllFileOrderings.size()))
        setOrdering(
            QString::fromUtf8(tamrel::title(kAllFileOrderings[static_cast<std::size_t>(index)])));
}

QStringList LibraryController::orderings() const {
    QStringList titles;
    for (const FileOrdering ordering : kAllFileOrderings)
        titles << QString::fromUtf8(tamrel::title(ordering));
    return titles;
}

// The new folder starts on its first page, and only then may showSelectedFile() widen it again.
void LibraryController::setFolder(const QString& folder) {
    if (folder_ == folder)
        return;
    folder_ = folder;
    // Remembered so that openSelectedFolder() does not undo this choice for the same selected
    // file.
    selectionAtFolderChoice_ = selectedFilePath();
    emit folderChanged();
    filePage_.reset();
    updateLimits();
    updateFolderFiles();
    showSelectedFile();
    refresh();
}

void LibraryController::setEditingFilters(bool editing) {
    if (editingFilters_ == editing)
        return;
    editingFilters_ = editing;
    emit editingFiltersChanged();
}

void LibraryController::setSaving(bool saving) {
    if (saving_ == saving)
        return;
    saving_ = saving;
    emit savingChanged();
}

void LibraryController::setSaveName(const QString& name) {
    if (saveName_ == name)
        return;
    saveName_ = name;
    emit saveNameChanged();
    refresh();
}

void LibraryController::loadMoreFiles() {
    // While a new presentation is pending, the list on screen belongs to the old filters, and a
    // wider page would carry over to the new list.
    if (!presented_ || !derived_.hasCurrentFilters)
        return;
    if (showMore(filePage_, presented_->presentation.files.size()))
        updateLimits();
}

void LibraryController::loadMoreFolderFiles() {
    const std::optional<std::string> active = activeFolderPath();
    if (!active || !derived_.hasCurrentFilters)
        return;
    // presented_ needs no test of its own: without it there is no active folder.
    if (showMore(filePage_, presented_->presentation.filesOf(*active).size()))
        updateLimits();
}

void LibraryController::loadMoreFolders() {
    if (!presented_)
        return;
    if (showMore(folderPage_, presented_->presentation.parentPaths.size()))
        updateLimits();
}

void LibraryController::loadMoreMatches() {
    // A second request during a running one is dropped, so pages are fetched one at a time.
    if (!source_ || !derived_.hasCurrentFilters || source_->isLoadingMoreSearchResults())
        return;
    loadNextSearchPage(QPointer<LibraryController>(this));
}

// Fetches another page of matches and then widens the list by one page, so that the new rows show
// without a second click. It works through the guarded pointer, not this.
QCoro::Task<> LibraryController::loadNextSearchPage(QPointer<LibraryController> argument) {
    const QPointer<LibraryController> controller = argument;
    const QPointer<LibrarySource> source = controller->source_;
    // The filters as they were at the request, to compare with once the page is in.
    const LibraryPresentationKey noted = controller->presentationKey();
    const std::size_t earlier = source->results() ? source->results()->size() : 0;
    auto loading = source->loadMoreSearchResults();
    co_await loading;
    // The screen may have gone, or its filters changed, while the model searched.
    if (!controller || !source)
        co_return;
    // Compares filters, not whole keys: the new matches can change the results revision, which is
    // part of the key.
    if (!controller->presentationKey().sameFilters(noted))
        co_return;
    const std::size_t later = source->results() ? source->results()->size() : 0;
    // Nothing was added, so the page stays as it is.
    if (later <= earlier)
        co_return;
    if (showMore(controller->filePage_, later))
        controller->updateLimits();
}

// Goes through the library, not the presented list, so selected files that the filters hide are
// included. The records come in library order, and a selected path that the library lacks is
// dropped.
std::vector<LibraryRecord> LibraryController::selectedRecords() const {
    std::vector<LibraryRecord> chosen;
    const SharedLibrary library = source_ ? source_->files() : nullptr;
    if (!library || selected_.empty())
        return chosen;
    for (const LibraryRecord& record : *library)
        if (selected_.contains(record.path))
            chosen.push_back(record);
    return chosen;
}

void LibraryController::copyText() {
    if (source_ && !source_->isCopyingText() && !selected_.empty())
        source_->copyIndexedText(selectedRecords());
}

void LibraryController::reviewTrash() {
    if (!source_ || selected_.empty())
        return;
    // Must come before the proposal, so that outcome_ gets the receipt that was newest before this
    // action could add its own.
    trashReviewOpening();
    source_->proposeTrash(selectedRecords());
}

void LibraryController::trashReviewOpening() {
    reviewOpening();
}

void LibraryController::renameReviewOpening() {
    reviewOpening();
}

// Hands outcome_ the newest receipt at the start of a review; readNewestReceipt() later passes it
// the then newest one to compare with.
void LibraryController::reviewOpening() {
    if (source_)
        outcome_.reviewOpening(source_->newestReceipt());
}

// An empty string means that the newest action did not rename this path.
QString LibraryController::renamedTo(const QString& path) const {
    const auto renamed = source_ ? source_->renamedTo(path.toStdString()) : std::nullopt;
    return renamed ? QString::fromStdString(*renamed) : QString();
}

void LibraryController::readNewestReceipt() {
    if (outcome_.follow(source_ ? source_->newestReceipt() : nullptr))
        emit actionOutcomeChanged();
}

void LibraryController::clearActionOutcome() {
    if (outcome_.clear())
        emit actionOutcomeChanged();
}

void LibraryController::beginSaveSearch() {
    if (!source_)
        return;
    // The query serves as the suggested name, and it is set before the name prompt opens.
    setSaveName(source_->query());
    setSaving(true);
}

void LibraryController::saveSearch() {
    if (!source_ || !librarytexts::canSaveSearch(saveName_))
        return;
    source_->saveSearch(saveName_); // as typed, spaces and all
    // Told where the list tells its outcomes: the search only gains an entry in the sidebar.
    outcome_.tell(librarytexts::searchSaved(saveName_), source_->newestReceipt());
    emit actionOutcomeChanged();
    setSaving(false);
}

// Builds a complete Derived from the source and the lists, and signals only if it differs from the
// last. Calling it several times during one change is therefore harmless to the view, and a caller
// need not know which values it touched.
void LibraryController::refresh() {
    if (!source_)
        return;
    // Each change restarts the wait for the search to settle.
    if (!isSearching())
        toldSearch_.clear();
    else if (settleDebounce_)
        settleDebounce_->schedule([this] { tellSettledSearch(); });
    const QLocale locale;
    Derived next;
    const QString query = source_->query();
    next.query = query;
    next.searching = !query.isEmpty();
    const bool hasMore = source_->hasMoreSearchResults();
    const std::optional<FileKind> kind = source_->libraryKind();
    // A saved search shows under its own name.
    const std::optional<QString> savedName =
        next.searching ? source_->savedSearchNamed(query) : std::nullopt;
    next.title = savedName ? *savedName
                           : librarytexts::title(next.searching, source_->libraryPreset(), kind);
    // Counts the whole presentation, not just the rows on the page. Until a new one is applied, it
    // still counts the old list.
    const qsizetype count =
        presented_ ? static_cast<qsizetype>(presented_->presentation.files.size()) : 0;
    const QString total = librarytexts::totalItems(count, next.searching, hasMore, locale);
    const std::int64_t bytes = presented_ ? presented_->presentation.totalBytes : 0;
    next.countSummary =
        librarytexts::countSummary(total, next.searching, hasMore, DisplayFormat::byteCount(bytes));
    const bool columns = layout_ == Columns;
    next.bottomCount = columns ? total
                               : librarytexts::showing(static_cast<qsizetype>(filePage_.limit),
                                                       count, total, locale);
    if (next.searching) {
        const std::shared_ptr<Clock> clock = services().clock;
        // Chips for relative dates depend on the time, so the service clock is used when there is
        // one.
        const Date now = clock ? clock->now() : currentDate();
        for (const std::string& chip : QueryParser::parse(query.toStdString(), now).chips)
            next.chips << QString::fromStdString(chip);
    }
    next.hasCurrentFilters = presentedKey_ && presentedKey_->sameFilters(presentationKey());
    const SharedLibrary library = source_->files();
    const bool libraryEmpty = !library || library->empty();
    // Loading shows only before the first presentation; later changes keep the old list up
    // instead. An unavailable library matters only when there are no files to show, and an empty
    // one is told apart from filters that match nothing.
    if (!presentedKey_ && !libraryEmpty)
        next.contentState = Loading;
    else if (count == 0 && source_->libraryUnavailable())
        next.contentState = Unavailable;
    else if (count == 0)
        next.contentState = libraryEmpty ? EmptyLibrary : NoMatches;
    else
        next.contentState = Files;
    // "0 matches" would say the user has no such files; nothing can be counted.
    if (next.contentState == Unavailable) {
        next.countSummary = QStringLiteral("Unavailable");
        next.bottomCount.clear();
    }
    next.showsLoadMoreFiles = !columns && filePage_.hasMore(count);
    // Rows already fetched are offered first. The button that asks the model for more matches
    // appears only once the file button is gone.
    next.showsLoadMoreMatches = !next.showsLoadMoreFiles && next.searching && hasMore;
    next.loadingMoreMatches = source_->isLoadingMoreSearchResults();
    next.kindLabel = librarytexts::kindMenuLabel(kind);
    next.kindValue = kind ? QString::fromUtf8(rawValue(*kind)) : QString();
    next.selectedCount = static_cast<int>(selected_.size());
    next.isCopyingText = source_->isCopyingText();
    next.hint = librarytexts::hint(source_->copyTextMessage(), selectingFiles_);
    const std::optional<std::string> active = activeFolderPath();
    next.activeFolder = active ? QString::fromStdString(*active) : QString();
    const qsizetype folderCount =
        active ? static_cast<qsizetype>(presented_->presentation.filesOf(*active).size()) : 0;
    next.folderFooter = librarytexts::folderFooter(static_cast<qsizetype>(filePage_.limit),
                                                   folderCount, next.searching && hasMore, locale);
    next.showsLoadMoreFolders =
        presented_ &&
        folderPage_.hasMore(static_cast<long long>(presented_->presentation.parentPaths.size()));
    // Uses the file page's limit against this folder's own count, so it can differ from the full
    // list's answer.
    next.showsLoadMoreFolderFiles = filePage_.hasMore(folderCount);
    next.canSave = librarytexts::canSaveSearch(saveName_);
    const std::optional<LibraryRecord> focused = source_->selectedFile();
    next.selectedFilePath = focused ? QString::fromStdString(focused->path) : QString();
    // Without this check each call would make the view evaluate its bindings again for equal
    // values.
    if (next == derived_)
        return;
    derived_ = std::move(next);
    emit derivedChanged();
}

} // namespace tamrel

#include "moc_LibraryController.cpp"
