/*
 * Describes how a LibraryRecord becomes a list row and leaves the row handling to RowListModel.
 * recordTable pairs each role with its QML name and a function that reads the value from a record.
 * setRecords replaces the list, and rowOf searches what is currently held.
 */
#include "views/RecordListModel.h"

#include "common/Paths.h"
#include "kit/DisplayFormat.h"

namespace tamrel {

namespace {

RowTable<LibraryRecord> recordTable() {
    using Record = const LibraryRecord&;
    // The size is given twice, as formatted text for reading and as a plain number. path,
    // modifiedAt and byteCount carry the same names as the properties of FileThumbnailImage, which
    // needs all three to form its key. The path is also the row's identity, so it should be unique
    // within a list.
    return {.roles = {{RecordListModel::PathRole, "path",
                       [](Record r) { return QVariant(QString::fromStdString(r.path)); }},
                      {RecordListModel::NameRole, "name",
                       [](Record r) { return QVariant(QString::fromStdString(r.name)); }},
                      {RecordListModel::FolderRole, "folder",
                       [](Record r) {
                           return QVariant(
                               QString::fromStdString(paths::lastComponent(paths::parent(r.path))));
                       }},
                      {RecordListModel::KindRole, "kind",
                       [](Record r) { return QVariant(QString::fromStdString(title(r.kind))); }},
                      {RecordListModel::SizeTextRole, "sizeText",
                       [](Record r) { return QVariant(DisplayFormat::byteCount(r.size)); }},
                      {RecordListModel::SymbolRole, "symbol",
                       [](Record r) { return QVariant(QString::fromUtf8(symbol(r.kind))); }},
                      {RecordListModel::ModifiedAtRole, "modifiedAt",
                       [](Record r) { return QVariant(r.modifiedAt); }},
                      {RecordListModel::ByteCountRole, "byteCount",
                       [](Record r) { return QVariant(static_cast<qint64>(r.size)); }}},
            .displayRole = RecordListModel::NameRole,
            .identity = [](Record r) { return QString::fromStdString(r.path); }};
}

} // namespace

RecordListModel::RecordListModel(QObject* parent) : RowListModel(recordTable(), parent) {}

bool RecordListModel::setRecords(std::vector<LibraryRecord> records) {
    // Taken by value and moved on, so a caller that moves its list in pays for no copy of the
    // records here.
    return setRows(std::move(records));
}

int RecordListModel::rowOf(const QString& path) const {
    // Converted once, so the loop compares plain UTF-8 strings. The match is exact, including
    // upper and lower case; the first hit wins, and an empty list gives -1.
    const std::string wanted = path.toStdString();
    const std::vector<LibraryRecord>& shown = records();
    for (std::size_t row = 0; row < shown.size(); ++row)
        if (shown[row].path == wanted)
            return static_cast<int>(row);
    return -1;
}

} // namespace tamrel

#include "moc_RecordListModel.cpp"
