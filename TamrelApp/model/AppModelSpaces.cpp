// Saved searches and projects, saved to the settings file after every change.

#include "common/Cancelled.h"
#include "common/Json.h"
#include "common/Unicode.h"
#include "model/AppModelPrivate.h"

#include <QPointer>
#include <algorithm>
#include <unordered_set>

namespace tamrel {

namespace {

// Edits the saved searches and the projects by copying the list, changing the copy, handing it to
// the setter and then persisting. A project is looked up by id, because the caller's ProjectSpace
// may be out of date. Removing a project keeps a copy aside for a later restore and shows a notice
// that a timed task hides again. Showing, dismissing and the task share a generation number, which
// keeps an old timer from hiding a newer notice.
std::string trimmedText(const QString& text) {
    return unicode::trimmed(text.toStdString());
}

} // namespace

void AppModel::saveSearch(const QString& name) {
    // Trimming only decides whether there is something to save; the query itself is stored as
    // typed. A query of three blanks saves nothing, while " tax " is kept with its blanks.
    if (trimmedText(query_).empty())
        return;
    auto searches = savedSearches_;
    searches.push_back(
        {newUuid(), (name.isEmpty() ? query_ : name).toStdString(), query_.toStdString()});
    setSavedSearches(std::move(searches));
    persistPreferences();
}

void AppModel::removeSearch(const SavedSearch& search) {
    auto searches = savedSearches_;
    // Compared by id, so another search with the same name and query stays.
    std::erase_if(searches, [&](const SavedSearch& saved) { return saved.id == search.id; });
    setSavedSearches(std::move(searches));
    persistPreferences();
}

// The pointer reaches into spaces_ and must not be used after a later setSpaces. Null means that
// the project is no longer stored.
ProjectSpace* AppModel::storedSpace(const std::string& id) {
    auto it = std::find_if(spaces_.begin(), spaces_.end(),
                           [&](const ProjectSpace& space) { return space.id == id; });
    return it == spaces_.end() ? nullptr : &*it;
}

std::optional<std::string> AppModel::createSpace(const QString& name) {
    std::string trimmed = trimmedText(name);
    if (trimmed.empty())
        return std::nullopt;
    auto spaces = spaces_;
    ProjectSpace space{newUuid(), std::move(trimmed), {}};
    // Copied before the move below, which leaves space.id unspecified.
    const std::string id = space.id;
    spaces.push_back(std::move(space));
    setSpaces(std::move(spaces));
    persistPreferences();
    return id;
}

void AppModel::renameSpace(const ProjectSpace& space, const QString& name) {
    std::string trimmed = trimmedText(name);
    // This check is what allows the search in the copy below to be dereferenced without a
    // comparison with end().
    if (trimmed.empty() || !storedSpace(space.id))
        return;
    auto spaces = spaces_;
    std::find_if(spaces.begin(), spaces.end(), [&](const ProjectSpace& s) {
        return s.id == space.id;
    })->name = std::move(trimmed);
    setSpaces(std::move(spaces));
    persistPreferences();
}

void AppModel::addToSpace(const std::vector<FileRecord>& files, const ProjectSpace& space) {
    if (!storedSpace(space.id))
        return;
    std::unordered_set<std::string_view> allowed;
    for (const auto& record : *files_)
        allowed.insert(record.path);
    for (const auto& file : files) {
        // Looked up again on each turn, because setSpaces has replaced the list since the last
        // one. It also catches duplicates in the input: for a, b, a the third turn finds a already
        // stored and skips it.
        ProjectSpace* stored = storedSpace(space.id);
        if (!allowed.contains(file.path) ||
            std::find(stored->paths.begin(), stored->paths.end(), file.path) != stored->paths.end())
            continue;
        auto spaces = spaces_;
        auto target = std::find_if(spaces.begin(), spaces.end(),
                                   [&](const ProjectSpace& s) { return s.id == space.id; });
        target->paths.push_back(file.path);
        setSpaces(std::move(spaces)); // once per added path
    }
    persistPreferences();
}

// Unlike the list overload, this one does not look the path up in the library. An unknown project
// or a path already held returns before anything is saved.
void AppModel::addToSpace(const FileRecord& file, const ProjectSpace& space) {
    ProjectSpace* stored = storedSpace(space.id);
    if (!stored ||
        std::find(stored->paths.begin(), stored->paths.end(), file.path) != stored->paths.end())
        return;
    auto spaces = spaces_;
    std::find_if(spaces.begin(), spaces.end(), [&](const ProjectSpace& s) {
        return s.id == space.id;
    })->paths.push_back(file.path);
    setSpaces(std::move(spaces));
    persistPreferences();
}

void AppModel::removeFromSpace(const FileRecord& file, const ProjectSpace& space) {
    if (!storedSpace(space.id))
        return;
    auto spaces = spaces_;
    auto target = std::find_if(spaces.begin(), spaces.end(),
                               [&](const ProjectSpace& s) { return s.id == space.id; });
    // A path the project does not hold erases nothing, yet the list is still set and saved.
    std::erase(target->paths, file.path);
    setSpaces(std::move(spaces));
    persistPreferences();
}

namespace {

// Every field but path keeps its default, so the results suit the project methods above, which
// read nothing else, and not code that needs a size or a date.
std::vector<FileRecord> byPath(const std::vector<LibraryRecord>& records) {
    std::vector<FileRecord> paths(records.size());
    for (std::size_t index = 0; index < records.size(); ++index)
        paths[index].path = records[index].path;
    return paths;
}

FileRecord byPath(const LibraryRecord& record) {
    FileRecord path;
    path.path = record.path;
    return path;
}

} // namespace

// Projects hold paths only: a light record stands for its path.
void AppModel::addToSpace(const std::vector<LibraryRecord>& files, const ProjectSpace& space) {
    addToSpace(byPath(files), space);
}

void AppModel::addToSpace(const LibraryRecord& file, const ProjectSpace& space) {
    addToSpace(byPath(file), space);
}

void AppModel::removeFromSpace(const LibraryRecord& file, const ProjectSpace& space) {
    removeFromSpace(byPath(file), space);
}

void AppModel::removeSpace(const ProjectSpace& space) {
    ProjectSpace* stored = storedSpace(space.id);
    if (!stored)
        return;
    // Takes the stored project with its current paths, not the caller's copy, and does so before
    // the list changes under the pointer. There is room for one: the next removal replaces it.
    setRecentlyDeletedSpace(*stored);
    auto spaces = spaces_;
    std::erase_if(spaces, [&](const ProjectSpace& s) { return s.id == space.id; });
    setSpaces(std::move(spaces));
    persistPreferences();
    showDeletedSpaceNotice();
}

// Dismissing first ends the earlier timer and raises the generation. If it was 4, the new task
// gets 5, and an old task that still wakes with 4 hides nothing.
void AppModel::showDeletedSpaceNotice() {
    dismissDeletedSpaceNotice();
    setShowsDeletedSpaceNotice(true);
    projectDeletionNoticeTask_.emplace();
    deletedSpaceNoticeTask(projectDeletionNoticeGeneration_, projectDeletionNoticeTask_->token());
}

// Hides the deleted-project notice after its wait, unless it already ended.
QCoro::Task<> AppModel::deletedSpaceNoticeTask(std::uint64_t generation, std::stop_token stop) {
    QPointer<AppModel> self(this);
    auto sleep = projectDeletionNoticeSleep_; // the wait must outlive the model
    auto clock = platform_.clock;
    try {
        auto waiting = sleep(stop);
        co_await waiting;
    } catch (const std::exception&) {
        co_return;
    }
    // The model may be destroyed during the wait, so self is tested before any member is read.
    if (stop.stop_requested() || !self)
        co_return;
    if (projectDeletionNoticeGeneration_ == generation)
        dismissDeletedSpaceNotice();
}

// The generation goes up before the cancel, so a task resumed by it already sees a foreign number.
// The deleted project is kept, which leaves restoring possible after the notice is gone.
void AppModel::dismissDeletedSpaceNotice() {
    ++projectDeletionNoticeGeneration_;
    if (projectDeletionNoticeTask_) {
        projectDeletionNoticeTask_->cancel();
        projectDeletionNoticeTask_.reset();
    }
    setShowsDeletedSpaceNotice(false);
}

void AppModel::restoreDeletedSpace() {
    if (!recentlyDeletedSpace_)
        return;
    dismissDeletedSpaceNotice();
    // A project whose id is already back in the list is not added twice. A restored one goes to
    // the end, not to its former place.
    if (!storedSpace(recentlyDeletedSpace_->id)) {
        auto spaces = spaces_;
        spaces.push_back(*recentlyDeletedSpace_);
        setSpaces(std::move(spaces));
    }
    setRecentlyDeletedSpace(std::nullopt);
    persistPreferences();
}

} // namespace tamrel
