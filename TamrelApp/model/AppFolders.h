#pragma once

#include "model/FolderGrant.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tamrel {

// The connected folders and their indexing: which folders are connected and whether each can be
// read, whether a scan runs or is paused, how far it got, the notices of the latest scan, and
// whether the index was found damaged. A child of the application model, which coordinates the
// index, its generations and its maintenance window: it alone writes this state, and the
// operations here ask it to act through the hooks it hands over.
class AppFolders final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasRoots READ hasRoots NOTIFY rootsChanged)
    Q_PROPERTY(bool isIndexing READ isIndexing NOTIFY isIndexingChanged)
    Q_PROPERTY(bool isPaused READ isPaused NOTIFY isPausedChanged)
    Q_PROPERTY(qint64 indexedCount READ indexedCount NOTIFY indexedCountChanged)
    Q_PROPERTY(
        QString activeScanRootPath READ activeScanRootPathText NOTIFY activeScanRootPathChanged)
    Q_PROPERTY(QString connectionMessage READ connectionMessageText NOTIFY connectionMessageChanged)
    // The index was found damaged; rebuildIndex() moves it aside and builds a new one.
    Q_PROPERTY(bool canRebuildIndex READ canRebuildIndex NOTIFY canRebuildIndexChanged)
    // The library could not be opened, or its index is damaged: an empty list then says nothing
    // about the user's files.
    Q_PROPERTY(bool libraryUnavailable READ libraryUnavailable NOTIFY libraryUnavailableChanged)
    // Why this Tamrel does not open its library at all (another Tamrel holds the data folder and
    // does not answer, or the folder cannot be locked), while it does not; empty otherwise. Every
    // page says it instead of what an empty or closed library would say, and takes no input it
    // could not keep.
    Q_PROPERTY(QString dataFolderRefusal READ dataFolderRefusal NOTIFY dataFolderRefusalChanged)

public:
    // What the operations ask of the application model.
    struct Hooks {
        std::function<void(std::optional<std::string>, bool)> presentFolderPicker;
        std::function<void()> addHomeFolder;
        std::function<void()> requestInitialHomeAccess;
        std::function<void()> rescan;
        std::function<void()> pauseIndexing;
        std::function<void(const FolderGrant&)> removeRoot;
        std::function<void()> rebuildIndex;
    };

    explicit AppFolders(Hooks hooks, QObject* parent = nullptr);

    // ---- State ---------------------------------------------------------------------------
    // The connected folders, in the order they were connected.
    const std::vector<FolderGrant>& roots() const { return roots_; }
    bool hasRoots() const { return !roots_.empty(); }
    // The connected folder at exactly `path`, or none; in constant time, so that a run over
    // thousands of folders does not search the list for each of them.
    const FolderGrant* rootAt(const std::string& path) const;
    // A scan runs, or a maintenance window that shows as indexing is open.
    bool isIndexing() const { return isIndexing_; }
    bool isPaused() const { return isPaused_; }
    // The files the running scan has indexed so far.
    qint64 indexedCount() const { return indexedCount_; }
    // The folder being scanned.
    const std::optional<QString>& activeScanRootPath() const { return activeScanRootPath_; }
    // The line that says what connecting or scanning is doing.
    const std::optional<QString>& connectionMessage() const { return connectionMessage_; }
    // The notices of the latest scan (folders it could not read), in the order they came.
    const std::vector<std::string>& scanIssues() const { return scanIssues_; }
    bool canRebuildIndex() const { return indexDamaged_; }
    bool libraryUnavailable() const { return !libraryOpen_ || indexDamaged_; }
    QString dataFolderRefusal() const { return dataFolderRefusal_; }
    // The running or latest scan is one the user started (Connect, Rescan, Resume), not the
    // rescan that follows an action or a change on disk.
    bool scanAsked() const { return scanAsked_; }

    QString activeScanRootPathText() const { return activeScanRootPath_.value_or(QString()); }
    QString connectionMessageText() const { return connectionMessage_.value_or(QString()); }

    // ---- Operations ----------------------------------------------------------------------
    // Opens the folder chooser to connect folders; refused with a status line while the
    // library is not open.
    void presentFolderPicker(std::optional<std::string> initialPath, bool connectingHome);
    // Connects the home folder, or re-indexes when a connected folder already covers it.
    Q_INVOKABLE void addHomeFolder();
    // The one-time offer to connect the home folder, once the library is open.
    Q_INVOKABLE void requestInitialHomeAccess();
    // Starts an indexing run of the connected folders, newly connected ones first; during a run
    // it asks for one more run right after it. Ends a pause. Does nothing while a maintenance
    // window is open or without an index.
    Q_INVOKABLE void rescan();
    // Pauses indexing (a running scan stops at its next file), or resumes it with a run.
    Q_INVOKABLE void pauseIndexing();
    // Disconnects a folder: its grant, access and published records go at once; its index rows
    // are purged inside a maintenance window by a task that nobody needs to await.
    void removeRoot(const FolderGrant& grant);
    // Only while the index is damaged: closes it, moves its file (and its journals) aside under
    // a name of their own in the data folder, never deleting anything, opens a new index and
    // indexes the connected folders into it. A failure shows in the model's errorMessage.
    Q_INVOKABLE void rebuildIndex();

signals:
    void rootsChanged();
    void isIndexingChanged();
    void isPausedChanged();
    void indexedCountChanged();
    void activeScanRootPathChanged();
    void connectionMessageChanged();
    void scanIssuesChanged();
    void canRebuildIndexChanged();
    void libraryUnavailableChanged();
    void dataFolderRefusalChanged();
    // The status line that ends what the user asked of the folders: a scan they started or
    // paused, a folder's access removed. Told once, as the work ends.
    void outcomeTold(const QString& line);

private:
    // The application model is the one writer of this state.
    friend class AppModel;

    void setRoots(std::vector<FolderGrant> roots);
    void setIsIndexing(bool value);
    void setIsPaused(bool value);
    void setIndexedCount(qint64 count);
    void setActiveScanRootPath(std::optional<QString> path);
    void setConnectionMessage(std::optional<QString> message);
    void setScanIssues(std::vector<std::string> issues);
    void appendScanIssue(std::string issue);
    void setIndexDamaged(bool damaged);
    void setLibraryOpen(bool open);
    void setDataFolderRefusal(const QString& refusal);
    void setScanAsked(bool asked) { scanAsked_ = asked; }

    Hooks hooks_;
    std::vector<FolderGrant> roots_;
    std::unordered_map<std::string, std::size_t> rootIndexByPath_;
    bool isIndexing_ = false;
    bool isPaused_ = false;
    qint64 indexedCount_ = 0;
    std::optional<QString> activeScanRootPath_;
    std::optional<QString> connectionMessage_;
    std::vector<std::string> scanIssues_;
    bool indexDamaged_ = false;
    bool libraryOpen_ = false;
    QString dataFolderRefusal_;
    bool scanAsked_ = false;
};

} // namespace tamrel
