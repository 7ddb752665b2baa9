// Saved searches and projects, saved to the settings file after every change.

#include "model/AppProjects.h"

#include "common/Encoding.h"
#include "common/Unicode.h"
#include "index/FileRecord.h"

#include <QPointer>
#include <algorithm>
#include <iterator>
#include <string_view>
#include <unordered_set>

namespace tamrel {

namespace {

// An empty result is how the callers here recognise a blank name or query.
std::string trimmedText(const QString& text) {
    return unicode::trimmed(text.toStdString());
}

} // namespace

// The hooks are later called without a check, so each must be set: an empty std::function throws
// when called.
AppProjects::AppProjects(Hooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {}

// The notice's task may still be waiting. Its QPointer is cleared only in QObject's own
// destructor, after this body, so the task tests the stop token before it touches a member.
AppProjects::~AppProjects() {
    if (noticeTask_)
        noticeTask_->cancel();
}

// Goes through the setters so listeners hear of the loaded lists, but never calls
// `hooks_.changed`. A recently deleted project comes back restorable without its notice, which
// only removeSpace shows.
void AppProjects::load(std::vector<ProjectSpace> spaces, std::vector<SavedSearch> searches,
                       std::optional<ProjectSpace> recentlyDeleted) {
    setSpaces(std::move(spaces));
    setSavedSearches(std::move(searches));
    setRecentlyDeletedSpace(std::move(recentlyDeleted));
}

// Replaces the whole list, so a pointer from storedSpace is dead after this call. Listeners to
// spacesChanged still read the old revision, because it grows only after that signal.
void AppProjects::setSpaces(std::vector<ProjectSpace> spaces, std::size_t changes) {
    spaces_ = std::move(spaces);
    emit spacesChanged();
    // For example, linking three new paths in one call takes the revision from 7 to 10, although
    // the list is assigned once.
    spacesRevision_ += changes;
    emit spacesRevisionChanged();
}

void AppProjects::setRecentlyDeletedSpace(std::optional<ProjectSpace> space) {
    recentlyDeletedSpace_ = std::move(space);
    emit recentlyDeletedSpaceChanged();
}

void AppProjects::setShowsDeletedSpaceNotice(bool value) {
    if (showsDeletedSpaceNotice_ == value)
        return;
    showsDeletedSpaceNotice_ = value;
    emit showsDeletedSpaceNoticeChanged();
}

void AppProjects::setSavedSearches(std::vector<SavedSearch> searches) {
    savedSearches_ = std::move(searches);
    emit savedSearchesChanged();
}

// The query is trimmed only to test whether it is blank; the stored text keeps its spaces.
void AppProjects::saveSearch(const QString& name) {
    const QString query = hooks_.query();
    if (trimmedText(query).empty())
        return;
    auto searches = savedSearches_;
    searches.push_back(
        {newUuid(), (name.isEmpty() ? query : name).toStdString(), query.toStdString()});
    setSavedSearches(std::move(searches));
    hooks_.changed();
}

// Matches by id alone, so two searches with equal text stay distinct. An unknown id still signals
// and writes the settings.
void AppProjects::removeSearch(const SavedSearch& search) {
    auto searches = savedSearches_;
    std::erase_if(searches, [&](const SavedSearch& saved) { return saved.id == search.id; });
    setSavedSearches(std::move(searches));
    hooks_.changed();
}

// Answers a pointer into `spaces_`, or null for an unknown id. Callers hold projects by value that
// may have been removed since, so they ask here before they change anything.
ProjectSpace* AppProjects::storedSpace(const std::string& id) {
    auto it = std::find_if(spaces_.begin(), spaces_.end(),
                           [&](const ProjectSpace& space) { return space.id == id; });
    return it == spaces_.end() ? nullptr : &*it;
}

std::optional<std::string> AppProjects::createSpace(const QString& name) {
    std::string trimmed = trimmedText(name);
    if (trimmed.empty())
        return std::nullopt;
    auto spaces = spaces_;
    ProjectSpace space{newUuid(), std::move(trimmed), {}};
    // Copied now, because the move into the list below leaves `space` without its id.
    const std::string id = space.id;
    spaces.push_back(std::move(space));
    setSpaces(std::move(spaces));
    hooks_.changed();
    return id;
}

void AppProjects::renameSpace(const ProjectSpace& space, const QString& name) {
    std::string trimmed = trimmedText(name);
    if (trimmed.empty() || !storedSpace(space.id))
        return;
    // The copy holds the same ids as `spaces_`, where the check above just found this one, so the
    // search result can be used without comparing it to end().
    auto spaces = spaces_;
    std::find_if(spaces.begin(), spaces.end(), [&](const ProjectSpace& s) {
        return s.id == space.id;
    })->name = std::move(trimmed);
    setSpaces(std::move(spaces));
    hooks_.changed();
}

// One pass with hashed lookups, so linking thousands of files stays fast in a large library: a
// record found at its place in the library order needs no set of the library's paths; only a
// record whose date the library no longer holds has that set built, once.
template <class Record>
void AppProjects::addPaths(const std::vector<Record>& files, const ProjectSpace& space) {
    // Only read, and only until setSpaces below replaces the list it points into.
    ProjectSpace* stored = storedSpace(space.id);
    if (!stored)
        return;
    // Held for the whole call, since the views in `libraryPaths` borrow their text from its
    // records. With no library every file is refused.
    const SharedLibrary library = hooks_.library();
    std::optional<std::unordered_set<std::string_view>> libraryPaths;
    const auto inLibrary = [&](const Record& file) {
        if (!library)
            return false;
        if (library->findRecord(file.modifiedAt, file.path))
            return true;
        if (!libraryPaths) {
            libraryPaths.emplace();
            libraryPaths->reserve(library->size());
            for (const auto& record : *library)
                libraryPaths->insert(record.path);
        }
        return libraryPaths->contains(file.path);
    };
    std::unordered_set<std::string> linked(stored->paths.begin(), stored->paths.end());
    std::vector<std::string> added;
    for (const auto& file : files) {
        // A project holding a and b, given b, c and c again: b is linked already, the first c is
        // added and noted in `linked`, the second c is skipped. The project ends with a, b, c and
        // the revision grows by one.
        if (linked.contains(file.path) || !inLibrary(file))
            continue;
        linked.insert(file.path);
        added.push_back(file.path);
    }
    // When nothing is new the list is left alone and no signal goes out, yet the settings are
    // still written below.
    if (!added.empty()) {
        auto spaces = spaces_;
        auto target = std::find_if(spaces.begin(), spaces.end(),
                                   [&](const ProjectSpace& s) { return s.id == space.id; });
        target->paths.insert(target->paths.end(), std::make_move_iterator(added.begin()),
                             std::make_move_iterator(added.end()));
        setSpaces(std::move(spaces), added.size()); // the revision counts every added path
    }
    hooks_.changed();
}

void AppProjects::addToSpace(const std::vector<FileRecord>& files, const ProjectSpace& space) {
    addPaths(files, space);
}

// Takes the path as given, without looking it up in the library. A path the project already holds
// ends the call with no signal and no write.
void AppProjects::addToSpace(const FileRecord& file, const ProjectSpace& space) {
    ProjectSpace* stored = storedSpace(space.id);
    if (!stored ||
        std::find(stored->paths.begin(), stored->paths.end(), file.path) != stored->paths.end())
        return;
    auto spaces = spaces_;
    std::find_if(spaces.begin(), spaces.end(), [&](const ProjectSpace& s) {
        return s.id == space.id;
    })->paths.push_back(file.path);
    setSpaces(std::move(spaces));
    hooks_.changed();
}

// Drops the link only. A path the project does not hold leaves an equal list, which is still
// assigned, counted and written.
void AppProjects::removeFromSpace(const FileRecord& file, const ProjectSpace& space) {
    if (!storedSpace(space.id))
        return;
    auto spaces = spaces_;
    auto target = std::find_if(spaces.begin(), spaces.end(),
                               [&](const ProjectSpace& s) { return s.id == space.id; });
    std::erase(target->paths, file.path);
    setSpaces(std::move(spaces));
    hooks_.changed();
}

namespace {

// Fills in the path and leaves the other fields at their defaults. That is enough for the
// single-file calls, which read nothing else; addPaths also needs the date.
FileRecord byPath(const LibraryRecord& record) {
    FileRecord path;
    path.path = record.path;
    return path;
}

} // namespace

// Projects hold paths only: a light record stands for its path.
void AppProjects::addToSpace(const std::vector<LibraryRecord>& files, const ProjectSpace& space) {
    addPaths(files, space);
}

void AppProjects::addToSpace(const LibraryRecord& file, const ProjectSpace& space) {
    addToSpace(byPath(file), space);
}

void AppProjects::removeFromSpace(const LibraryRecord& file, const ProjectSpace& space) {
    removeFromSpace(byPath(file), space);
}

void AppProjects::removeSpace(const ProjectSpace& space) {
    ProjectSpace* stored = storedSpace(space.id);
    if (!stored)
        return;
    // Copied before setSpaces destroys what `stored` points to. There is one slot, so an earlier
    // deleted project can no longer be restored.
    setRecentlyDeletedSpace(*stored);
    auto spaces = spaces_;
    std::erase_if(spaces, [&](const ProjectSpace& s) { return s.id == space.id; });
    setSpaces(std::move(spaces));
    hooks_.changed();
    showDeletedSpaceNotice();
}

void AppProjects::showDeletedSpaceNotice() {
    // Ends the wait of an earlier notice, so a second removal gives the notice its full time
    // again. The first notice runs as generation 1, the second as 2, and the first task then finds
    // 2 instead of 1 and leaves the new notice up.
    dismissDeletedSpaceNotice();
    setShowsDeletedSpaceNotice(true);
    noticeTask_.emplace();
    deletedSpaceNoticeTask(noticeGeneration_, noticeTask_->token());
}

// Hides the deleted-project notice after its wait, unless it already ended.
QCoro::Task<> AppProjects::deletedSpaceNoticeTask(std::uint64_t generation, std::stop_token stop) {
    // The projects may be destroyed during the wait, so `this` must not be used afterwards without
    // asking this pointer.
    QPointer<AppProjects> self(this);
    auto sleep = hooks_.noticeWait; // the wait must outlive the projects
    try {
        auto waiting = sleep(stop);
        co_await waiting;
    } catch (const std::exception&) {
        // A wait that throws ends the task and leaves the notice as it stands.
        co_return;
    }
    if (stop.stop_requested() || !self)
        co_return;
    // Dismissing cancels and drops this task's own handle, which does no harm now that the wait is
    // over.
    if (noticeGeneration_ == generation)
        dismissDeletedSpaceNotice();
}

void AppProjects::dismissDeletedSpaceNotice() {
    // Raised even when no notice shows, so a task whose wait ended just before the cancellation
    // still sees that it is outdated.
    ++noticeGeneration_;
    if (noticeTask_) {
        noticeTask_->cancel();
        noticeTask_.reset();
    }
    setShowsDeletedSpaceNotice(false);
}

void AppProjects::restoreDeletedSpace() {
    if (!recentlyDeletedSpace_)
        return;
    dismissDeletedSpaceNotice();
    // The id may be in the list already, for instance when loaded settings held it in both places;
    // then nothing is added twice. Otherwise the project returns at the end of the list, not at
    // its old place.
    if (!storedSpace(recentlyDeletedSpace_->id)) {
        auto spaces = spaces_;
        spaces.push_back(*recentlyDeletedSpace_);
        setSpaces(std::move(spaces));
    }
    // Cleared only after the copy above was taken, and before the settings are written.
    setRecentlyDeletedSpace(std::nullopt);
    hooks_.changed();
}

} // namespace tamrel
