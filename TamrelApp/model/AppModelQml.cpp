// The model's record-valued state as QML values.

#include "index/FileKind.h"
#include "model/AppModelPrivate.h"

namespace tamrel {

namespace {

// Converts the selection, the kind filter and the library summary between the model's C++ types
// and values QML can read. The getters build a fresh value on each call, so changing what they
// return doesn't touch the model. The setters translate back and go through the ordinary setters,
// which decide whether anything changed and notify.
QVariantList fileItems(const std::vector<LibraryRecord>& records) {
    QVariantList list;
    for (const auto& record : records)
        list << QVariant::fromValue(FileItem(record));
    return list;
}

} // namespace

QVariantMap AppModel::librarySummaryMap() const {
    // Relies on a summary being set; there is no check for null.
    const LibrarySummary& summary = *librarySummary_;
    QVariantMap map;
    map[QStringLiteral("itemCount")] = QVariant::fromValue<qint64>(summary.itemCount);
    map[QStringLiteral("totalBytes")] = QVariant::fromValue<qint64>(summary.totalBytes);
    map[QStringLiteral("largeFileCount")] = QVariant::fromValue<qint64>(summary.largeFileCount);
    map[QStringLiteral("screenshotCount")] = QVariant::fromValue<qint64>(summary.screenshotCount);
    map[QStringLiteral("sourceCount")] = QVariant::fromValue<qint64>(summary.sourceCount);
    map[QStringLiteral("textCount")] = QVariant::fromValue<qint64>(summary.textCount);
    map[QStringLiteral("recentFiles")] = fileItems(summary.recentFiles);
    map[QStringLiteral("quickRecentFiles")] = fileItems(summary.quickRecentFiles);
    // A list, so the sources keep the order the summary gives them.
    QVariantList sources;
    for (const auto& source : summary.sources) {
        QVariantMap entry;
        entry[QStringLiteral("host")] = QString::fromStdString(source.host);
        entry[QStringLiteral("name")] = QString::fromStdString(source.name);
        entry[QStringLiteral("symbol")] = QString::fromStdString(source.symbol);
        entry[QStringLiteral("count")] = QVariant::fromValue<qint64>(source.count);
        entry[QStringLiteral("bytes")] = QVariant::fromValue<qint64>(source.bytes);
        sources << entry;
    }
    map[QStringLiteral("sources")] = sources;
    QVariantMap categories;
    // Keyed by the raw name of the kind, the same text libraryKindName returns. A kind missing
    // from the summary has no entry here, so a lookup in QML gives undefined.
    for (const auto& [kind, category] : summary.categories) {
        QVariantMap entry;
        entry[QStringLiteral("count")] = QVariant::fromValue<qint64>(category.count);
        entry[QStringLiteral("bytes")] = QVariant::fromValue<qint64>(category.bytes);
        entry[QStringLiteral("previews")] = fileItems(category.previews);
        const auto raw = rawValue(kind);
        categories[QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()))] = entry;
    }
    map[QStringLiteral("categories")] = categories;
    return map;
}

// With nothing selected it returns a default item instead of null.
FileItem AppModel::selectedFileItem() const {
    return selectedFile_ ? FileItem(*selectedFile_) : FileItem();
}

void AppModel::setSelectedFileItem(const FileItem& item) {
    // An item that isn't valid clears the selection.
    setSelectedFile(item.valid() ? std::optional(item.record()) : std::nullopt);
}

// The IDs come from a std::set, so they are sorted by their bytes and not by the order of
// selection.
QStringList AppModel::selectedIDList() const {
    QStringList ids;
    for (const auto& id : selectedIDs_)
        ids << QString::fromStdString(id);
    return ids;
}

// Order and repeats are lost in the set: b, a, b becomes a, b. The same selection in another order
// therefore emits no change.
void AppModel::setSelectedIDList(const QStringList& ids) {
    std::set<std::string> set;
    for (const auto& id : ids)
        set.insert(id.toStdString());
    setSelectedIDs(std::move(set));
}

QString AppModel::libraryKindName() const {
    // No filter is reported as an empty string.
    if (!libraryKind_)
        return {};
    const auto raw = rawValue(*libraryKind_);
    return QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()));
}

void AppModel::setLibraryKindName(const QString& kind) {
    setLibraryKind(fileKindFromRawValue(kind.toStdString())); // anything else: no filter
}

} // namespace tamrel
