#pragma once

#include "scaffold/LimitedListModel.h"
#include "screens/library/LibraryPresentation.h"
#include "screens/library/PresentedRecords.h"

#include <QtQml/qqmlregistration.h>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tamrel {

// The first `limit` files of a presented list, for the grid, the table and the columns
// browser's file pane. Rows point into the shared source records; growing the limit inserts
// rows, new content resets the model.
class LibraryFileListModel : public LimitedListModel {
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

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // New content: the records at `positions` of `source`, shown up to `limit`.
    void setContent(std::shared_ptr<const PresentedRecords> source, Positions positions,
                    std::int64_t limit);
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

protected:
    std::size_t itemCount() const override { return positions_ ? positions_->size() : 0; }

private:
    std::shared_ptr<const PresentedRecords> source_;
    Positions positions_;
    const std::set<std::string>* selected_ = nullptr;
};

// The parent folders of the columns browser, up to a limit.
class LibraryFolderListModel : public LimitedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the library screen.")

public:
    enum Role { PathRole = Qt::UserRole + 1, NameRole };
    Q_ENUM(Role)

    using Folders = std::shared_ptr<const std::vector<std::string>>;

    explicit LibraryFolderListModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setContent(Folders folders, std::int64_t limit);

protected:
    std::size_t itemCount() const override { return folders_ ? folders_->size() : 0; }

private:
    Folders folders_;
};

} // namespace tamrel
