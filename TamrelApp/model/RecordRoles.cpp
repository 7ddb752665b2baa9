/*
 * Maps a library record to the values a Qt item view asks for by role. One function gives the
 * names under which QML reaches the roles, the other returns the value for one role. A new role
 * needs an entry in both, or views cannot name it or get nothing from it.
 */
#include "model/RecordRoles.h"

#include "model/FileItem.h"

namespace tamrel {

QHash<int, QByteArray> recordRoleNames() {
    return {{PathRole, "path"},           {NameRole, "name"},
            {KindRole, "kind"},           {SizeRole, "size"},
            {CreatedAtRole, "createdAt"}, {ModifiedAtRole, "modifiedAt"},
            {IndexedAtRole, "indexedAt"}, {ContentStatusRole, "contentStatus"},
            {SourceURLRole, "sourceURL"}, {DownloadedAtRole, "downloadedAt"},
            {HasTextRole, "hasText"},     {TextLengthRole, "textLength"},
            {RootPathRole, "rootPath"},   {FileRole, "file"}};
}

QVariant recordData(const LibraryRecord& record, int role) {
    auto text = [](const std::string& value) { return QString::fromStdString(value); };
    switch (role) {
    // Falls through, so a plain view without a delegate shows the name.
    case Qt::DisplayRole:
    case NameRole:
        return text(record.name);
    case PathRole:
        return text(record.path);
    case KindRole:
        // The length is passed along, so the raw value needs no terminating null.
        return QString::fromUtf8(rawValue(record.kind).data(),
                                 static_cast<qsizetype>(rawValue(record.kind).size()));
    case SizeRole:
        return QVariant::fromValue<qint64>(record.size);
    case CreatedAtRole:
        return dateTime(record.createdAt);
    case ModifiedAtRole:
        return dateTime(record.modifiedAt);
    case IndexedAtRole:
        return dateTime(record.indexedAt);
    case ContentStatusRole:
        return text(record.contentStatus.str());
    case SourceURLRole:
        // No source gives an empty string, so the role's type stays the same for all records.
        return text(record.sourceURL().value_or(std::string()));
    case DownloadedAtRole:
        // No download date gives a null QDateTime, which QML can test, rather than an empty
        // variant.
        return record.downloadedAt() ? dateTime(*record.downloadedAt()) : QDateTime();
    case HasTextRole:
        return record.hasText();
    case TextLengthRole:
        return QVariant::fromValue<qint64>(record.textLength);
    case RootPathRole:
        return text(record.rootPath.str());
    case FileRole:
        // Builds a new FileItem on each read, so this role costs more than the single-field ones.
        return QVariant::fromValue(FileItem(record));
    default:
        // An invalid QVariant tells Qt there is no data; views also ask for roles such as
        // decoration or font.
        return {};
    }
}

} // namespace tamrel
