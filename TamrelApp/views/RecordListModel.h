#pragma once

#include "index/LibraryRecord.h"
#include "scaffold/RowListModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tamrel {

// Files as a short list shows them (Home's recent files, Quick Search's matches): name, folder,
// kind, size and what a thumbnail needs.
class RecordListModel : public tamrel::RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens own their lists of files.")

public:
    enum Role {
        PathRole = Qt::UserRole + 1,
        NameRole,
        FolderRole,
        KindRole,
        SizeTextRole,
        SymbolRole,
        ModifiedAtRole,
        ByteCountRole,
    };

    explicit RecordListModel(QObject* parent = nullptr);

    const std::vector<LibraryRecord>& records() const { return rows<LibraryRecord>(); }
    // Shows `records`, keyed by path; returns whether anything changed.
    bool setRecords(std::vector<LibraryRecord> records);
    // The row of the file at `path`, or -1.
    Q_INVOKABLE int rowOf(const QString& path) const;
};

} // namespace tamrel
