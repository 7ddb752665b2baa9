#pragma once

#include "index/LibraryList.h"
#include "model/ProjectSpace.h"
#include "scaffold/Debounce.h"
#include "scaffold/KeyedTask.h"
#include "scaffold/RowListModel.h"
#include "scaffold/ScreenController.h"
#include "views/PageWindow.h"
#include "views/RecordListModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tamrel {

class AppProjects;

// One row of the project list.
struct ProjectRow {
    QString id;
    QString name;
    QString linkCount;

    bool operator==(const ProjectRow&) const = default;
};

class ProjectRows : public RowListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, LinkCountRole };
    explicit ProjectRows(QObject* parent = nullptr);
    void update(std::vector<ProjectRow> rows) { setRows(std::move(rows)); }
    // The row of the project `id`, or -1.
    Q_INVOKABLE int rowOf(const QString& id) const;
    // The id of the project at `row`, kept within the list; empty for an empty list.
    Q_INVOKABLE QString idAt(int row) const;
};

// One file the picker lists, and whether it is ticked.
struct PickerRow {
    LibraryRecord record;
    bool chosen = false;

    bool operator==(const PickerRow&) const = default;
};

class PickerRows : public RowListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        PathRole = Qt::UserRole + 1,
        NameRole,
        SizeTextRole,
        SymbolRole,
        ModifiedAtRole,
        ByteCountRole,
        ChosenRole
    };
    explicit PickerRows(QObject* parent = nullptr);
    void update(std::vector<PickerRow> rows) { setRows(std::move(rows)); }
    const std::vector<PickerRow>& shown() const { return rows<PickerRow>(); }
};

// The files of the shown project that the library holds, in library order, paged.
class ProjectDetail : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The projects screen owns its detail.")
    Q_PROPERTY(State state READ state NOTIFY changed)
    Q_PROPERTY(tamrel::RecordListModel* files READ files CONSTANT)
    Q_PROPERTY(tamrel::PageWindow* page READ page CONSTANT)
    Q_PROPERTY(QString missingNote READ missingNote NOTIFY changed)
    Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY changed)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY changed)

public:
    enum State { Finding, NoLinks, Unavailable, Listing };
    Q_ENUM(State)

    explicit ProjectDetail(QObject* parent = nullptr);

    State state() const;
    RecordListModel* files() { return &rows_; }
    PageWindow* page() { return &page_; }
    // Empty unless some links point outside the library while others are found.
    QString missingNote() const;
    QString emptyTitle() const;
    QString emptyMessage() const;

    // The linked files found, indexes into `library()`.
    const std::vector<std::size_t>& found() const { return found_; }
    const SharedLibrary& library() const { return library_; }
    bool isLoading() const { return loading_; }

    // Shows the project `paths` (none: no project) over `library`, deriving its files again when
    // they or the library revision changed; `fresh` starts from the initial state (another
    // project).
    void show(const std::vector<std::string>* paths, SharedLibrary library, quint64 revision,
              bool fresh, const std::shared_ptr<BackgroundExecutor>& executor);
    // The record of the listed file at `path`, if listed.
    const LibraryRecord* listed(const QString& path) const;

signals:
    void changed();

private:
    struct Key {
        std::vector<std::string> paths;
        quint64 revision = 0;
        bool operator==(const Key&) const = default;
    };
    struct Found {
        SharedLibrary library;
        std::vector<std::size_t> indexes;
    };
    void publishRows();

    RecordListModel rows_;
    PageWindow page_;
    std::unique_ptr<KeyedTask<Key, Found>> task_;
    std::size_t linkCount_ = 0;
    SharedLibrary library_;
    std::vector<std::size_t> found_;
    bool loading_ = true;
};

// The file picker's state: the search over a copy of the library taken when it opened, the
// ticked files (kept across searches) and the page of matches shown.
class ProjectFilePicker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The projects screen opens its file picker.")
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(State state READ state NOTIFY matchesChanged)
    Q_PROPERTY(tamrel::PickerRows* rows READ rows CONSTANT)
    Q_PROPERTY(QString pagingText READ pagingText NOTIFY matchesChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY matchesChanged)
    Q_PROPERTY(QString emptyTitle READ emptyTitle CONSTANT)
    Q_PROPERTY(QString emptyMessage READ emptyMessage CONSTANT)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedText READ selectedText NOTIFY selectionChanged)
    Q_PROPERTY(QString addText READ addText NOTIFY selectionChanged)

public:
    enum State { Finding, Listing, Empty };
    Q_ENUM(State)

    static constexpr std::int64_t kPageSize = 100;
    static constexpr double kTypingPause = 0.15;

    using Add = std::function<void(std::vector<LibraryRecord>)>;
    ProjectFilePicker(ProjectSpace space, SharedLibrary files, Add add, TaskServices services,
                      QObject* parent = nullptr);
    ~ProjectFilePicker() override;

    QString heading() const;
    QString query() const { return query_; }
    void setQuery(const QString& query);
    State state() const;
    PickerRows* rows() { return &rows_; }
    QString pagingText() const;
    bool hasMore() const;
    QString emptyTitle() const;
    QString emptyMessage() const;
    int selectedCount() const { return static_cast<int>(selected_.size()); }
    QString selectedText() const;
    QString addText() const;

    bool isSearching() const { return searching_; }
    // The matches in display order, indexes into the picker's files.
    const std::vector<std::size_t>& matches() const { return matches_; }
    std::int64_t visibleLimit() const { return visibleLimit_; }

    Q_INVOKABLE void setChosen(int row, bool chosen);
    Q_INVOKABLE void selectShown();
    Q_INVOKABLE void showMore();
    // Hands the ticked files to the add action, in library order; false when none is ticked.
    Q_INVOKABLE bool add();

signals:
    void queryChanged();
    void matchesChanged();
    void selectionChanged();

private:
    void derive();
    void run();
    void publishRows();

    ProjectSpace space_;
    SharedLibrary files_;
    Add add_;
    QString query_;
    std::vector<std::size_t> matches_;
    std::unordered_map<std::string, std::size_t> selected_; // path -> index in the files
    std::int64_t visibleLimit_ = kPageSize;
    bool searching_ = true;
    bool added_ = false;
    PickerRows rows_;
    Debounce typing_;
    KeyedTask<QString, std::vector<std::size_t>> task_;
};

// The projects screen: which project shows, which sheet is open, which deletion waits for its
// confirmation, and the notice after a deletion. Projects themselves live in the model's
// projects object; this keeps only the page's own choices.
class ProjectsController : public tamrel::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tamrel::ProjectRows* projects READ projects CONSTANT)
    Q_PROPERTY(bool hasProjects READ hasProjects NOTIFY projectsChanged)
    Q_PROPERTY(QString selectedId READ selectedId NOTIFY selectionChanged)
    Q_PROPERTY(QString shownId READ shownId NOTIFY selectionChanged)
    Q_PROPERTY(QString shownName READ shownName NOTIFY selectionChanged)
    Q_PROPERTY(tamrel::ProjectDetail* detail READ detail CONSTANT)
    Q_PROPERTY(Sheet sheet READ sheet NOTIFY sheetChanged)
    Q_PROPERTY(QString sheetIdentity READ sheetIdentity NOTIFY sheetChanged)
    Q_PROPERTY(QString sheetTitle READ sheetTitle NOTIFY sheetChanged)
    Q_PROPERTY(QString sheetSubtitle READ sheetSubtitle NOTIFY sheetChanged)
    Q_PROPERTY(QString saveTitle READ saveTitle NOTIFY sheetChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool canSaveName READ canSaveName NOTIFY nameChanged)
    Q_PROPERTY(tamrel::ProjectFilePicker* picker READ picker NOTIFY sheetChanged)
    Q_PROPERTY(bool confirmingDelete READ confirmingDelete NOTIFY deletingChanged)
    Q_PROPERTY(QString deleteMessage READ deleteMessage NOTIFY deletingChanged)
    Q_PROPERTY(QString deleteButton READ deleteButton NOTIFY deletingChanged)
    Q_PROPERTY(bool showsNotice READ showsNotice NOTIFY deletedChanged)
    Q_PROPERTY(QString noticeText READ noticeText NOTIFY deletedChanged)
    Q_PROPERTY(bool canRestore READ canRestore NOTIFY deletedChanged)
    Q_PROPERTY(QString restoreLabel READ restoreLabel NOTIFY deletedChanged)

public:
    enum Sheet { NoSheet, RenameSheet, AddFilesSheet, CreateSheet };
    Q_ENUM(Sheet)

    explicit ProjectsController(QObject* parent = nullptr);
    ~ProjectsController() override;

    ProjectRows* projects() { return &rows_; }
    bool hasProjects() const;
    QString selectedId() const;
    QString shownId() const;
    QString shownName() const;
    ProjectDetail* detail() { return &detail_; }
    Sheet sheet() const { return sheet_; }
    QString sheetIdentity() const;
    QString sheetTitle() const;
    QString sheetSubtitle() const;
    QString saveTitle() const;
    QString name() const { return name_; }
    void setName(const QString& name);
    bool canSaveName() const;
    ProjectFilePicker* picker() const { return picker_.data(); }
    bool confirmingDelete() const { return deleting_.has_value(); }
    QString deleteMessage() const;
    QString deleteButton() const;
    bool showsNotice() const;
    QString noticeText() const;
    bool canRestore() const;
    QString restoreLabel() const;

    // The selection as the page keeps it (none: the first project shows unhighlighted).
    const std::optional<std::string>& selected() const { return selected_; }

    Q_INVOKABLE void select(const QString& id);
    Q_INVOKABLE void newProject();
    Q_INVOKABLE void renameShown();
    Q_INVOKABLE void addFilesToShown();
    Q_INVOKABLE void deleteShown();
    // Saves the name sheet's name (trimmed) and closes it; false, leaving it open, when blank.
    Q_INVOKABLE bool commitName();
    Q_INVOKABLE void closeSheet();
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void restore();
    Q_INVOKABLE void dismissNotice();
    Q_INVOKABLE void removeLink(const QString& path);

signals:
    void projectsChanged();
    void selectionChanged();
    void sheetChanged();
    void nameChanged();
    void deletingChanged();
    void deletedChanged();

private:
    void modelSet(AppModel* model) override;
    AppProjects* store() const;
    const ProjectSpace* shown() const;
    void readProjects();
    void setSelected(std::optional<std::string> selected);
    void openSheet(Sheet sheet, std::optional<ProjectSpace> space);
    void showDetail();

    ProjectRows rows_;
    ProjectDetail detail_;
    std::optional<std::string> selected_;
    std::vector<std::string> ids_;
    std::string detailFor_; // the project the detail shows; empty for none
    bool detailStarted_ = false;
    Sheet sheet_ = NoSheet;
    std::optional<ProjectSpace> sheetSpace_;
    QString name_;
    QPointer<ProjectFilePicker> picker_; // deleted later: its own handler may close it
    std::optional<ProjectSpace> deleting_;
};

} // namespace tamrel
