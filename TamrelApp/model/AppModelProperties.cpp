// The setters of AppModel's observable state. A setter whose type has equality stores an equal
// value silently; the others notify on every assignment. Effects tied to an assignment (revision
// counters, settings writes) run for equal values too.

#include "model/AppModel.h"

namespace tamrel {

namespace {

// Stores `value`; answers whether it differed from what `field` held.
template <typename T> bool store(T& field, T value) {
    // Compared before the move, which overwrites the old value. Only == is asked of the type.
    const bool changed = !(field == value);
    field = std::move(value);
    return changed;
}

} // namespace

// The value is stored before the signal goes out, so a directly connected slot already reads the
// new one. The setters below that use store keep this order.
void AppModel::setSection(AppSection section) {
    if (store(section_, section))
        emit sectionChanged();
}

void AppModel::setFiles(SharedLibrary files) {
    // Null becomes an empty list, because files_ is dereferenced without a check, as in the
    // comparison below and in planAgent.
    if (!files)
        files = std::make_shared<const LibraryList>();
    // The pointers are compared first, which spares comparing every record when the same list is
    // set again. It must be worked out before the move on the next line.
    const bool changed = files != files_ && *files != *files_;
    files_ = std::move(files);
    if (changed)
        emit filesChanged();
    // Counts assignments, not differences: setting the same list twice raises it by 2, while
    // filesChanged is emitted once at most.
    ++filesRevision_;
    emit filesRevisionChanged();
}

void AppModel::setResults(std::vector<LibraryRecord> results) {
    if (results != *results_) {
        // A new list replaces the old one instead of changing it, so whoever still holds the old
        // pointer keeps a stable list.
        results_ = std::make_shared<const std::vector<LibraryRecord>>(std::move(results));
        emit resultsChanged();
    }
    ++resultsRevision_;
    emit resultsRevisionChanged();
}

// Nothing is compared here: even an empty page emits both signals and raises the revision.
void AppModel::appendResults(std::vector<LibraryRecord> page) {
    // The published list may be shown while the page arrives, so the longer list is a new one.
    auto longer = std::make_shared<std::vector<LibraryRecord>>();
    longer->reserve(results_->size() + page.size());
    // The shown records are copied, since their list is const and may be in use elsewhere; those
    // of the page belong to this call and are moved. With 1,000 shown and 400 new, the list holds
    // 1,400 in that order.
    longer->insert(longer->end(), results_->begin(), results_->end());
    longer->insert(longer->end(), std::make_move_iterator(page.begin()),
                   std::make_move_iterator(page.end()));
    results_ = std::move(longer);
    emit resultsChanged();
    ++resultsRevision_;
    emit resultsRevisionChanged();
}

// The summary must not be null, because librarySummaryMap dereferences it unchecked.
void AppModel::setLibrarySummary(std::shared_ptr<const LibrarySummary> summary) {
    librarySummary_ = std::move(summary);
    emit librarySummaryChanged();
}

void AppModel::setHasMoreSearchResults(bool value) {
    if (store(hasMoreSearchResults_, value))
        emit hasMoreSearchResultsChanged();
}

void AppModel::setIsLoadingMoreSearchResults(bool value) {
    if (store(isLoadingMoreSearchResults_, value))
        emit isLoadingMoreSearchResultsChanged();
}

void AppModel::setQuery(const QString& query) {
    if (store(query_, query))
        emit queryChanged();
}

void AppModel::setLibraryKind(std::optional<FileKind> kind) {
    if (store(libraryKind_, kind))
        emit libraryKindChanged();
}

void AppModel::setLibraryPreset(const QString& preset) {
    if (store(libraryPreset_, preset))
        emit libraryPresetChanged();
}

void AppModel::setDownloadSourceSelection(const QString& selection) {
    if (store(downloadSourceSelection_, selection))
        emit downloadSourceSelectionChanged();
}

void AppModel::setSelectedFile(std::optional<LibraryRecord> file) {
    if (store(selectedFile_, std::move(file)))
        emit selectedFileChanged();
}

// Converts to the light record and goes through the overload above, so selecting an equal record
// again emits nothing.
void AppModel::setSelectedFile(const FileRecord& file) {
    setSelectedFile(std::optional(LibraryRecord::from(file)));
}

void AppModel::setSelectedIDs(std::set<std::string> ids) {
    if (store(selectedIDs_, std::move(ids)))
        emit selectedIDsChanged();
}

// This state lives in folders_, as do the other values passed on below, so comparing and notifying
// are left to that object.
void AppModel::setRoots(std::vector<FolderGrant> roots) {
    folders_->setRoots(std::move(roots));
}

void AppModel::setIsIndexing(bool value) {
    folders_->setIsIndexing(value);
}

void AppModel::setIsPaused(bool value) {
    folders_->setIsPaused(value);
}

void AppModel::setActiveScanRootPath(std::optional<QString> path) {
    folders_->setActiveScanRootPath(std::move(path));
}

void AppModel::setConnectionMessage(std::optional<QString> message) {
    folders_->setConnectionMessage(std::move(message));
}

void AppModel::setStatusMessage(const QString& message) {
    if (store(statusMessage_, message))
        emit statusMessageChanged();
}

// No value clears the message. The same text set twice in a row notifies once, so a repeated error
// is signalled again only if the message changed in between.
void AppModel::setErrorMessage(std::optional<QString> message) {
    if (store(errorMessage_, std::move(message)))
        emit errorMessageChanged();
}

void AppModel::setShowCommandPalette(bool show) {
    if (store(showCommandPalette_, show))
        emit showCommandPaletteChanged();
}

void AppModel::setIsCopyingText(bool value) {
    if (store(isCopyingText_, value))
        emit isCopyingTextChanged();
}

void AppModel::setCopyTextMessage(std::optional<QString> message) {
    if (store(copyTextMessage_, std::move(message)))
        emit copyTextMessageChanged();
}

// Compares group by group and record by record, so clearing an already empty list is silent.
void AppModel::setDuplicates(std::vector<std::vector<LibraryRecord>> duplicates) {
    if (store(duplicates_, std::move(duplicates)))
        emit duplicatesChanged();
}

void AppModel::setIsFindingDuplicates(bool value) {
    if (store(isFindingDuplicates_, value))
        emit isFindingDuplicatesChanged();
}

void AppModel::setIndexedCount(qint64 count) {
    folders_->setIndexedCount(count);
}

void AppModel::setScanIssues(std::vector<std::string> issues) {
    folders_->setScanIssues(std::move(issues));
}

void AppModel::appendScanIssue(std::string issue) {
    folders_->appendScanIssue(std::move(issue));
}

} // namespace tamrel
