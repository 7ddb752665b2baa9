/*
 * Holds the state of the connected folders and of indexing, and passes requests on. Requests
 * change no state here: they go straight to the hooks given at construction, while state comes in
 * through the setters. Those built on storeFolderState emit a signal only when the value differs.
 */
#include "model/AppFolders.h"

namespace tamrel {

namespace {

// Stores `value`; answers whether it differed from what `field` held.
template <typename T> bool storeFolderState(T& field, T value) {
    // Compared before the assignment, because value is moved from afterwards.
    const bool changed = !(field == value);
    field = std::move(value);
    return changed;
}

} // namespace

AppFolders::AppFolders(Hooks hooks, QObject* parent) : QObject(parent), hooks_(std::move(hooks)) {}

void AppFolders::presentFolderPicker(std::optional<std::string> initialPath, bool connectingHome) {
    hooks_.presentFolderPicker(std::move(initialPath), connectingHome);
}

void AppFolders::addHomeFolder() {
    hooks_.addHomeFolder();
}

void AppFolders::requestInitialHomeAccess() {
    hooks_.requestInitialHomeAccess();
}

void AppFolders::rescan() {
    hooks_.rescan();
}

void AppFolders::pauseIndexing() {
    hooks_.pauseIndexing();
}

void AppFolders::removeRoot(const FolderGrant& grant) {
    hooks_.removeRoot(grant);
}

void AppFolders::rebuildIndex() {
    hooks_.rebuildIndex();
}

// Every assignment of the folders notifies: a grant's bookmark or availability may change
// while the paths stay.
void AppFolders::setRoots(std::vector<FolderGrant> roots) {
    roots_ = std::move(roots);
    // The map holds positions in roots_, so it is rebuilt with each new list, and before the
    // signal so that slots calling rootAt get current answers.
    rootIndexByPath_.clear();
    rootIndexByPath_.reserve(roots_.size());
    for (std::size_t i = 0; i < roots_.size(); ++i)
        rootIndexByPath_.emplace(roots_[i].path, i); // the first of two equal paths, as a search
    emit rootsChanged();
}

// Matches the path text exactly and returns null for an unknown one. The pointer leads into
// roots_, so it must not be kept past the next setRoots.
const FolderGrant* AppFolders::rootAt(const std::string& path) const {
    auto found = rootIndexByPath_.find(path);
    return found == rootIndexByPath_.end() ? nullptr : &roots_[found->second];
}

void AppFolders::setIsIndexing(bool value) {
    if (storeFolderState(isIndexing_, value))
        emit isIndexingChanged();
}

void AppFolders::setIsPaused(bool value) {
    if (storeFolderState(isPaused_, value))
        emit isPausedChanged();
}

void AppFolders::setIndexedCount(qint64 count) {
    if (storeFolderState(indexedCount_, count))
        emit indexedCountChanged();
}

void AppFolders::setActiveScanRootPath(std::optional<QString> path) {
    if (storeFolderState(activeScanRootPath_, std::move(path)))
        emit activeScanRootPathChanged();
}

void AppFolders::setConnectionMessage(std::optional<QString> message) {
    if (storeFolderState(connectionMessage_, std::move(message)))
        emit connectionMessageChanged();
}

void AppFolders::setScanIssues(std::vector<std::string> issues) {
    if (storeFolderState(scanIssues_, std::move(issues)))
        emit scanIssuesChanged();
}

void AppFolders::appendScanIssue(std::string issue) {
    // An issue already listed is added again, so the list always changes and the signal needs no
    // test.
    scanIssues_.push_back(std::move(issue));
    emit scanIssuesChanged();
}

void AppFolders::setIndexDamaged(bool damaged) {
    // Read before the store, so the comparison below can tell whether libraryUnavailable changed
    // along with the flag.
    const bool wasUnavailable = libraryUnavailable();
    if (storeFolderState(indexDamaged_, damaged))
        emit canRebuildIndexChanged();
    if (libraryUnavailable() != wasUnavailable)
        emit libraryUnavailableChanged();
}

void AppFolders::setLibraryOpen(bool open) {
    const bool wasUnavailable = libraryUnavailable();
    // libraryOpen_ has no signal of its own; only a change in libraryUnavailable is announced.
    libraryOpen_ = open;
    if (libraryUnavailable() != wasUnavailable)
        emit libraryUnavailableChanged();
}

void AppFolders::setDataFolderRefusal(const QString& refusal) {
    if (storeFolderState(dataFolderRefusal_, refusal))
        emit dataFolderRefusalChanged();
}

} // namespace tamrel
