#pragma once

#include "scaffold/RowListModel.h"
#include "screens/library/LibraryPresentation.h"
#include "screens/library/PresentedRecords.h"

#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tamrel {

// A file shown in the library's lists: the presented record, never a copy, and whether it is
// selected.
struct LibraryFileRow {
    const LibraryRecord* record = nullptr;
    bool selected = false;

    // Equal when the rows show the same: a record's text and other fields never shown do not
    // count.
    bool operator==(const LibraryFileRow& other) const {
        if (selected != other.selected)
            return false;
        if (record == other.record)
            return true;
        return record && other.record && record->path == other.record->path &&
               record->name == other.record->name && record->kind == other.record->kind &&
               record->size == other.record->size && record->modifiedAt == other.record->modifiedAt;
    }
};

// The first `limit` files of a presented list, for the grid, the table and the columns
// browser's file pane. Rows point into the shared source records. New content, a new limit and
// a new selection arrive as the edits they are, rows identified by their paths: a list keeps its
// current row on the file it was on when files come and go around it.
class LibraryFileListModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the library screen.")

public:
    enum Role {
        PathRole = Qt::UserRole + 1,
        NameRole,
        KindRole,
        KindTitleRole,
        SymbolRole,
        SizeRole,
        SizeTextRole,
        ModifiedTextRole,
        ModifiedAtRole,
        SelectedRole,
    };
    Q_ENUM(Role)

    using Positions = std::shared_ptr<const std::vector<LibraryPresentation::Position>>;

    explicit LibraryFileListModel(QObject* parent = nullptr);

    // New content: the records at `positions` of `source`, shown up to `limit`.
    void setContent(std::shared_ptr<const PresentedRecords> source, Positions positions,
                    std::int64_t limit);
    void setLimit(std::int64_t limit);
    void setSelection(const std::set<std::string>* selected);

    // The record of a row, or none outside the shown rows.
    const LibraryRecord* record(int row) const;
    // The paths of the shown rows, in order.
    std::vector<std::string> shownPaths() const;
    // The row that shows `path`, or -1.
    Q_INVOKABLE int rowOf(const QString& path) const;
    // The row the keyboard lands on after the rows changed while it was on `path` at `row`;
    // -1 when no row is shown.
    Q_INVOKABLE int landingRow(const QString& path, int row) const;

private:
    // Shows the first `limit_` records of the content with their selection.
    void update();

    std::shared_ptr<const PresentedRecords> source_;
    Positions positions_;
    std::int64_t limit_ = 0;
    const std::set<std::string>* selected_ = nullptr;
};

// The parent folders of the columns browser, up to a limit, identified by their paths.
class LibraryFolderListModel : public RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the library screen.")

public:
    enum Role { PathRole = Qt::UserRole + 1, NameRole };
    Q_ENUM(Role)

    using Folders = std::shared_ptr<const std::vector<std::string>>;

    explicit LibraryFolderListModel(QObject* parent = nullptr);

    void setContent(Folders folders, std::int64_t limit);
    void setLimit(std::int64_t limit);

private:
    void update();

    Folders folders_;
    std::int64_t limit_ = 0;
};

} // namespace tamrel
