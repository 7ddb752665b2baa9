#pragma once

#include "model/AppModel.h"
#include "scaffold/Debounce.h"
#include "scaffold/KeyedTask.h"
#include "scaffold/ScreenController.h"
#include "scaffold/TaskServices.h"
#include "screens/library/LibraryFileListModel.h"
#include "screens/library/LibraryPresentation.h"
#include "screens/library/LibraryPresentationKey.h"
#include "screens/library/LibrarySelection.h"
#include "screens/library/LibrarySource.h"
#include "views/FileActionOutcome.h"
#include "views/FilePageWindow.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

namespace tamrel {

// The library screen's state: the presentation of the current files, the layouts' pages and
// chosen folder, select mode and the sheets, the texts of the header and the bottom bar. Created
// with the screen; its background work ends with it.
class LibraryController : public tamrel::ScreenController, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(Layout layout READ layout WRITE setLayout NOTIFY layoutChanged)
    Q_PROPERTY(QString ordering READ ordering WRITE setOrdering NOTIFY orderingChanged)
    Q_PROPERTY(QStringList orderings READ orderings CONSTANT)
    Q_PROPERTY(int orderingIndex READ orderingIndex WRITE setOrderingIndex NOTIFY orderingChanged)
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)
    Q_PROPERTY(bool selectingFiles READ selectingFiles NOTIFY selectingFilesChanged)
    Q_PROPERTY(bool editingFilters READ editingFilters WRITE setEditingFilters NOTIFY
                   editingFiltersChanged)
    Q_PROPERTY(bool saving READ saving WRITE setSaving NOTIFY savingChanged)
    Q_PROPERTY(QString saveName READ saveName WRITE setSaveName NOTIFY saveNameChanged)
    Q_PROPERTY(tamrel::LibraryFileListModel* files READ files CONSTANT)
    Q_PROPERTY(tamrel::LibraryFolderListModel* folders READ folders CONSTANT)
    Q_PROPERTY(tamrel::LibraryFileListModel* folderFiles READ folderFiles CONSTANT)

    // Computed from the state and the model; all change together.
    Q_PROPERTY(QString title READ title NOTIFY derivedChanged)
    Q_PROPERTY(QString countSummary READ countSummary NOTIFY derivedChanged)
    Q_PROPERTY(QString bottomCount READ bottomCount NOTIFY derivedChanged)
    Q_PROPERTY(QString query READ query NOTIFY derivedChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY derivedChanged)
    Q_PROPERTY(QStringList chips READ chips NOTIFY derivedChanged)
    Q_PROPERTY(bool hasCurrentFilters READ hasCurrentFilters NOTIFY derivedChanged)
    Q_PROPERTY(ContentState contentState READ contentState NOTIFY derivedChanged)
    Q_PROPERTY(bool showsLoadMoreFiles READ showsLoadMoreFiles NOTIFY derivedChanged)
    Q_PROPERTY(bool showsLoadMoreMatches READ showsLoadMoreMatches NOTIFY derivedChanged)
    Q_PROPERTY(bool loadingMoreMatches READ loadingMoreMatches NOTIFY derivedChanged)
    Q_PROPERTY(QString kindLabel READ kindLabel NOTIFY derivedChanged)
    Q_PROPERTY(QString kindValue READ kindValue NOTIFY derivedChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY derivedChanged)
    Q_PROPERTY(bool isCopyingText READ isCopyingText NOTIFY derivedChanged)
    Q_PROPERTY(QString hint READ hint NOTIFY derivedChanged)
    Q_PROPERTY(QString activeFolder READ activeFolder NOTIFY derivedChanged)
    Q_PROPERTY(QString folderFooter READ folderFooter NOTIFY derivedChanged)
    Q_PROPERTY(bool showsLoadMoreFolders READ showsLoadMoreFolders NOTIFY derivedChanged)
    Q_PROPERTY(bool showsLoadMoreFolderFiles READ showsLoadMoreFolderFiles NOTIFY derivedChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY derivedChanged)
    Q_PROPERTY(QString selectedFilePath READ selectedFilePath NOTIFY derivedChanged)
    // What the last Trash or Rename reviewed from the library did, once it is confirmed; empty
    // before, and again after a later action or a new search.
    Q_PROPERTY(QString actionOutcome READ actionOutcome NOTIFY actionOutcomeChanged)

public:
    // What the content area shows: a spinner until the first presentation, the empty library's
    // or no matches' message, or the files in the chosen layout; with nothing to show while the
    // library cannot be read, that it is unavailable.
    enum ContentState { Loading, EmptyLibrary, NoMatches, Files, Unavailable };
    Q_ENUM(ContentState)
    // How the files are laid out: tiles, a table, or folders beside their files.
    enum Layout { Grid, List, Columns };
    Q_ENUM(Layout)

    explicit LibraryController(QObject* parent = nullptr);
    ~LibraryController() override;

    // Starts the screen over `source` (for tests and C++ owners); QML sets `model` instead.
    void attach(LibrarySource* source, TaskServices services);

    void classBegin() override {}
    void componentComplete() override;

    Layout layout() const { return layout_; }
    void setLayout(Layout layout);
    QString ordering() const;
    void setOrdering(const QString& title);
    QStringList orderings() const;
    int orderingIndex() const { return static_cast<int>(ordering_); }
    void setOrderingIndex(int index);
    QString folder() const { return folder_; }
    void setFolder(const QString& folder);
    bool selectingFiles() const { return selectingFiles_; }
    bool editingFilters() const { return editingFilters_; }
    void setEditingFilters(bool editing);
    bool saving() const { return saving_; }
    void setSaving(bool saving);
    QString saveName() const { return saveName_; }
    void setSaveName(const QString& name);
    LibraryFileListModel* files() { return &files_; }
    LibraryFolderListModel* folders() { return &folders_; }
    LibraryFileListModel* folderFiles() { return &folderFiles_; }

    QString title() const { return derived_.title; }
    QString countSummary() const { return derived_.countSummary; }
    QString bottomCount() const { return derived_.bottomCount; }
    QString query() const { return derived_.query; }
    bool searching() const { return derived_.searching; }
    QStringList chips() const { return derived_.chips; }
    bool hasCurrentFilters() const { return derived_.hasCurrentFilters; }
    ContentState contentState() const { return derived_.contentState; }
    bool showsLoadMoreFiles() const { return derived_.showsLoadMoreFiles; }
    bool showsLoadMoreMatches() const { return derived_.showsLoadMoreMatches; }
    bool loadingMoreMatches() const { return derived_.loadingMoreMatches; }
    QString kindLabel() const { return derived_.kindLabel; }
    QString kindValue() const { return derived_.kindValue; }
    int selectedCount() const { return derived_.selectedCount; }
    bool isCopyingText() const { return derived_.isCopyingText; }
    QString hint() const { return derived_.hint; }
    QString actionOutcome() const { return outcome_.text(); }
    QString activeFolder() const { return derived_.activeFolder; }
    QString folderFooter() const { return derived_.folderFooter; }
    bool showsLoadMoreFolders() const { return derived_.showsLoadMoreFolders; }
    bool showsLoadMoreFolderFiles() const { return derived_.showsLoadMoreFolderFiles; }
    bool canSave() const { return derived_.canSave; }
    QString selectedFilePath() const { return derived_.selectedFilePath; }

    // The screen's page windows and presented key, for tests.
    const FilePageWindow& filePage() const { return filePage_; }
    const FilePageWindow& folderPage() const { return folderPage_; }
    const std::optional<LibraryPresentationKey>& presentedKey() const { return presentedKey_; }
    LibraryPresentationKey presentationKey() const;

    Q_INVOKABLE void toggleSelectMode();
    Q_INVOKABLE void setKindValue(const QString& raw);
    Q_INVOKABLE void setQuery(const QString& query);
    // A click on a tile or a row; `control` is whether Ctrl was held.
    Q_INVOKABLE void select(const QString& path, bool control);
    // The same with the keyboard's modifiers at this moment, for views that report only the
    // click.
    Q_INVOKABLE void selectClicked(const QString& path);
    // Escape in a list of files: nothing stays selected, so the inspector closes.
    Q_INVOKABLE void clearSelection();
    // The columns open the folder that lists the selected file, so that the file the details
    // name is a row of the files: while no folder is chosen, or the selection changed since one
    // was (in another layout). False, and the folder as it was, when a folder was chosen with
    // this selection, no file is selected or no folder lists it.
    Q_INVOKABLE bool openSelectedFolder();
    // A folder the user chooses in the columns shows its files, and the details name the folder
    // itself where the library lists it, else nothing: no file of another folder stays selected
    // beside them. Select mode keeps the files it collects.
    Q_INVOKABLE void chooseFolder(const QString& folder);
    // The table's own gestures over its shown rows.
    Q_INVOKABLE void tableClick(int row, bool control, bool shift);
    // The row of `path` among the files shown, or -1.
    int shownRowOf(const QString& path);
    // Answers the row the keyboard is on after the move, or -1 without one.
    Q_INVOKABLE int tableMove(int delta, bool shift);
    // Home or End: the keyboard to shown row `row`; answers as `tableMove`.
    Q_INVOKABLE int tableMoveTo(int row, bool shift);
    Q_INVOKABLE void loadMoreFiles();
    Q_INVOKABLE void loadMoreMatches();
    Q_INVOKABLE void loadMoreFolders();
    Q_INVOKABLE void loadMoreFolderFiles();
    Q_INVOKABLE void copyText();
    Q_INVOKABLE void reviewTrash();
    // A Trash review of the library's files opens elsewhere (a file's menu): its outcome is told
    // as the bottom bar's own.
    Q_INVOKABLE void trashReviewOpening();
    // The same for a Rename asked for in the file inspector beside the list.
    Q_INVOKABLE void renameReviewOpening();
    // The new path of `path` when the newest executed plan renamed it, else empty.
    Q_INVOKABLE QString renamedTo(const QString& path) const;
    Q_INVOKABLE void beginSaveSearch();
    Q_INVOKABLE void saveSearch();

signals:
    void layoutChanged();
    void orderingChanged();
    void folderChanged();
    void selectingFilesChanged();
    void editingFiltersChanged();
    void savingChanged();
    void saveNameChanged();
    void derivedChanged();
    void actionOutcomeChanged();
    // A search's outcome (`bottomCount`, or no match) answers the text the user settled on: told
    // once, not for the answers to the keystrokes on the way.
    void searchSettled();
    // The list now stands for other files (a search, a kind or a preset was chosen): a place in
    // the list before means nothing in it.
    void listReplaced();

private:
    // Moves the table's keyboard and selection by `move` over the shown rows, from the selected
    // file when it was chosen elsewhere; answers the row the keyboard is on, or -1.
    int moveTable(
        const std::function<libraryselection::TableSelection(const std::vector<std::string>&)>&
            move);

    struct Presented {
        std::shared_ptr<const PresentedRecords> records;
        LibraryPresentation presentation;
    };
    using SharedPresented = std::shared_ptr<const Presented>;

    struct Derived {
        QString title, countSummary, bottomCount, query;
        bool searching = false;
        QStringList chips;
        bool hasCurrentFilters = false;
        ContentState contentState = Loading;
        bool showsLoadMoreFiles = false, showsLoadMoreMatches = false, loadingMoreMatches = false;
        QString kindLabel, kindValue;
        int selectedCount = 0;
        bool isCopyingText = false;
        QString hint, activeFolder, folderFooter;
        bool showsLoadMoreFolders = false, showsLoadMoreFolderFiles = false, canSave = false;
        QString selectedFilePath;
        bool operator==(const Derived&) const = default;
    };

    void start();
    void reviewOpening();
    void readNewestReceipt();
    void clearActionOutcome();
    void runPresentation();
    void applyPresentation(SharedPresented presented, const LibraryPresentationKey& key);
    void scheduleSearch();
    QCoro::Task<> runSearch();
    void tellSettledSearch();
    void onFiltersChanged();
    void onSelectedIDsChanged();
    void followSelection();
    void resetPages();
    // Widens the pages of the shown layout to the selected file, so that a file shown here from
    // elsewhere (Home, Quick Search) is a row of the list, whatever its place in it.
    void showSelectedFile();
    void updateFolderFiles();
    void modelSet(AppModel* model) override;
    void updateLimits();
    void refresh();
    std::vector<LibraryRecord> selectedRecords() const;
    const LibraryRecord* presentedRecord(const std::string& path) const;
    std::optional<std::string> activeFolderPath() const;
    bool isSearching() const;
    static QCoro::Task<> loadNextSearchPage(QPointer<LibraryController> controller);

    QPointer<LibrarySource> source_;
    std::unique_ptr<LibrarySource> ownedSource_;
    bool completed_ = false;
    FileActionOutcomeLine outcome_;

    Layout layout_ = Grid;
    FileOrdering ordering_ = FileOrdering::recent;
    QString folder_;
    // The selected file as the folder was last chosen: a folder chosen with the selection as it
    // stands now is the user's choice over the selected file's own folder.
    QString selectionAtFolderChoice_;
    bool selectingFiles_ = false;
    bool editingFilters_ = false;
    bool saving_ = false;
    QString saveName_;
    FilePageWindow filePage_ = FilePageWindow::ofPageSize(200);
    FilePageWindow folderPage_ = FilePageWindow::ofPageSize(200);
    SharedPresented presented_;
    // The records of the latest library and results snapshots, with what their presentations
    // have built so far.
    std::shared_ptr<const PresentedRecords> librarySnapshot_;
    std::shared_ptr<const PresentedRecords> resultsSnapshot_;
    std::optional<LibraryPresentationKey> presentedKey_;
    std::set<std::string> selected_;
    libraryselection::TableSelection table_;
    bool inClick_ = false;
    QString lastQuery_;

    LibraryFileListModel files_;
    LibraryFolderListModel folders_;
    LibraryFileListModel folderFiles_;
    Derived derived_;

    std::unique_ptr<KeyedTask<LibraryPresentationKey, SharedPresented>> presentationTask_;
    std::unique_ptr<Debounce> searchDebounce_;
    std::unique_ptr<Debounce> settleDebounce_;
    int searchesRunning_ = 0;
    QString toldSearch_; // the query and outcome last told
};

} // namespace tamrel
