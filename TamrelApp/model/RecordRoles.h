#pragma once

#include "index/LibraryRecord.h"

#include <QByteArray>
#include <QHash>
#include <QVariant>
#include <Qt>

namespace tamrel {

// The roles of a list of records, as views read them: `model.name`, `model.file.path`.
enum RecordRole {
    PathRole = Qt::UserRole + 1,
    NameRole,
    KindRole,
    SizeRole,
    CreatedAtRole,
    ModifiedAtRole,
    IndexedAtRole,
    ContentStatusRole,
    SourceURLRole,
    DownloadedAtRole,
    HasTextRole,
    TextLengthRole,
    RootPathRole,
    FileRole, // the whole record as a FileItem
};

QHash<int, QByteArray> recordRoleNames();
// Qt::DisplayRole is the name.
QVariant recordData(const LibraryRecord& record, int role);

} // namespace tamrel
