/*
 * Declares the file picker's state object and the row model it fills. The view writes the query
 * and ticks rows by number; the picker answers through three signals, one each for the query, the
 * matches with their paging, and the selection. Rows carry copies of the records with their tick,
 * while matches and ticks are kept as indexes into the one list of files the picker holds. The
 * first search starts in the constructor, so a new picker is already searching.
 */
#pragma once

#include "index/LibraryList.h"
#include "model/ProjectSpace.h"
#include "scaffold/Debounce.h"
#include "scaffold/KeyedTask.h"
#include "scaffold/RowListModel.h"
#include "scaffold/TaskServices.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tamrel {

// One file the picker lists, and whether it is ticked.
struct PickerRow {
    LibraryRecord record;
    bool chosen = false;

    // Includes `chosen`, so a row whose tick changed compares unequal to its earlier self.
    bool operator==(const PickerRow&) const = default;
};

class PickerRows : public RowListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        // Qt leaves the values from `Qt::UserRole` upwards to applications.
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
    // Just the published page, not all matches.
    const std::vector<PickerRow>& shown() const { return rows<PickerRow>(); }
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

    // Also true during the typing pause, before the search itself has started.
    bool isSearching() const { return searching_; }
    // The matches in display order, indexes into the picker's files.
    const std::vector<std::size_t>& matches() const { return matches_; }
    // May exceed the number of matches; the code that uses it takes the smaller of the two.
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
    // Starts a new search from the first page; `run` does the searching and is called from here
    // alone.
    void derive();
    void run();
    void publishRows();

    ProjectSpace space_;
    // Not null once constructed, and not replaced afterwards, so the indexes below stay valid.
    SharedLibrary files_;
    Add add_;
    QString query_;
    std::vector<std::size_t> matches_;
    // The index lets `add` fetch a ticked file that the current matches no longer contain.
    std::unordered_map<std::string, std::size_t> selected_; // path -> index in the files
    std::int64_t visibleLimit_ = kPageSize;
    bool searching_ = true;
    // Never set back: a picker hands over its files once.
    bool added_ = false;
    PickerRows rows_;
    // This and the task come after the members their callbacks use, so they are destroyed before
    // them.
    Debounce typing_;
    KeyedTask<QString, std::vector<std::size_t>> task_;
};

} // namespace tamrel
