#pragma once

#include "index/LibraryList.h"
#include "model/ProjectSpace.h"
#include "model/SavedSearch.h"
#include "model/TaskHandle.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace tamrel {

struct FileRecord;

// Projects and saved searches: named sets of library paths and remembered queries. A child of the
// application model, which loads them from the settings file and writes the file again after
// every change. A removed project can be restored; a notice offers that for a while.
class AppProjects final : public QObject {
    Q_OBJECT
    Q_PROPERTY(quint64 spacesRevision READ spacesRevision NOTIFY spacesRevisionChanged)
    Q_PROPERTY(bool showsDeletedSpaceNotice READ showsDeletedSpaceNotice NOTIFY
                   showsDeletedSpaceNoticeChanged)

public:
    // What the projects read from and tell the application model.
    struct Hooks {
        std::function<void()> changed;          // after every change: write the settings
        std::function<QString()> query;         // the library's current query
        std::function<SharedLibrary()> library; // the published library
        std::function<QCoro::Task<>(std::stop_token)> noticeWait; // before the notice hides
    };

    explicit AppProjects(Hooks hooks, QObject* parent = nullptr);
    ~AppProjects() override;

    const std::vector<ProjectSpace>& spaces() const { return spaces_; }
    // Counts every assignment of the projects, an equal list too.
    quint64 spacesRevision() const { return spacesRevision_; }
    const std::optional<ProjectSpace>& recentlyDeletedSpace() const {
        return recentlyDeletedSpace_;
    }
    bool showsDeletedSpaceNotice() const { return showsDeletedSpaceNotice_; }
    const std::vector<SavedSearch>& savedSearches() const { return savedSearches_; }

    // Takes what the settings file holds, without writing it again.
    void load(std::vector<ProjectSpace> spaces, std::vector<SavedSearch> searches,
              std::optional<ProjectSpace> recentlyDeleted);

    // Saves the current query under `name` (the query itself when empty); nothing for a blank
    // query.
    Q_INVOKABLE void saveSearch(const QString& name);
    void removeSearch(const SavedSearch& search);
    // The new project's id; nothing for a blank name.
    std::optional<std::string> createSpace(const QString& name);
    void renameSpace(const ProjectSpace& space, const QString& name);
    // Adds the files the library publishes, in the given order; other paths and paths the
    // project holds already are skipped. Saves the settings once.
    void addToSpace(const std::vector<FileRecord>& files, const ProjectSpace& space);
    void addToSpace(const FileRecord& file, const ProjectSpace& space);
    void addToSpace(const std::vector<LibraryRecord>& files, const ProjectSpace& space);
    void addToSpace(const LibraryRecord& file, const ProjectSpace& space);
    void removeFromSpace(const FileRecord& file, const ProjectSpace& space);
    void removeFromSpace(const LibraryRecord& file, const ProjectSpace& space);
    // Removes the project, keeps it as the recently deleted one and shows the notice.
    void removeSpace(const ProjectSpace& space);
    Q_INVOKABLE void restoreDeletedSpace();
    Q_INVOKABLE void dismissDeletedSpaceNotice();

signals:
    void spacesChanged();
    void spacesRevisionChanged();
    void recentlyDeletedSpaceChanged();
    void showsDeletedSpaceNoticeChanged();
    void savedSearchesChanged();

private:
    ProjectSpace* storedSpace(const std::string& id);
    // Counts `changes` changes of the projects in the revision.
    void setSpaces(std::vector<ProjectSpace> spaces, std::size_t changes = 1);
    template <class Record>
    void addPaths(const std::vector<Record>& files, const ProjectSpace& space);
    void setRecentlyDeletedSpace(std::optional<ProjectSpace> space);
    void setShowsDeletedSpaceNotice(bool value);
    void setSavedSearches(std::vector<SavedSearch> searches);
    void showDeletedSpaceNotice();
    QCoro::Task<> deletedSpaceNoticeTask(std::uint64_t generation, std::stop_token stop);

    Hooks hooks_;
    std::vector<ProjectSpace> spaces_;
    quint64 spacesRevision_ = 0;
    std::optional<ProjectSpace> recentlyDeletedSpace_;
    bool showsDeletedSpaceNotice_ = false;
    std::vector<SavedSearch> savedSearches_;
    std::optional<TaskHandle> noticeTask_;
    std::uint64_t noticeGeneration_ = 0;
};

} // namespace tamrel
