/*
 * Feeds two capped lists, one of files and one of folders, to a view through role tables that turn
 * a row into role values, a display text and an identity. Both models keep their content in shared
 * pointers next to a limit, and their setters store the new state, then rebuild the shown rows
 * from it and hand them to the base class. File rows are pointers into the shared records, so
 * those records must outlive the rows, while folder rows own their strings. Lookups by row or path
 * see only the rows within the limit.
 */
#include "screens/library/LibraryFileListModel.h"

#include "kit/DisplayFormat.h"
#include "screens/library/LibraryFormat.h"
#include "screens/library/LibrarySelection.h"

#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <utility>

namespace tamrel {

namespace {

// How many of `available` items a list shows under `limit`.
std::size_t shownUnder(std::size_t available, std::int64_t limit) {
    // A negative limit shows nothing, and the cap at INT_MAX keeps row numbers within int: with 5
    // available, -1 gives 0, 3 gives 3 and 9 gives 5.
    return std::min(available,
                    static_cast<std::size_t>(std::clamp<std::int64_t>(limit, 0, INT_MAX)));
}

RowTable<LibraryFileRow> libraryFileTable() {
    using Row = LibraryFileRow;
    using Model = LibraryFileListModel;
    RowTable<Row> table;
    // The getters dereference `record` without a check, so a row must carry one; update() fills it
    // for each row it builds.
    table.roles = {
        {Model::PathRole, "path",
         [](const Row& row) { return QVariant(QString::fromStdString(row.record->path)); }},
        {Model::NameRole, "name",
         [](const Row& row) { return QVariant(QString::fromStdString(row.record->name)); }},
        {Model::KindRole, "kind",
         [](const Row& row) { return QVariant(QString::fromUtf8(rawValue(row.record->kind))); }},
        {Model::KindTitleRole, "kindTitle",
         [](const Row& row) { return QVariant(QString::fromStdString(title(row.record->kind))); }},
        {Model::SymbolRole, "symbol",
         [](const Row& row) { return QVariant(QString::fromUtf8(symbol(row.record->kind))); }},
        {Model::SizeRole, "size",
         [](const Row& row) { return QVariant(static_cast<qint64>(row.record->size)); }},
        {Model::SizeTextRole, "sizeText",
         [](const Row& row) { return QVariant(DisplayFormat::byteCount(row.record->size)); }},
        {Model::ModifiedTextRole, "modifiedText",
         [](const Row& row) { return QVariant(libraryformat::shortDate(row.record->modifiedAt)); }},
        {Model::ModifiedAtRole, "modifiedAt",
         [](const Row& row) { return QVariant(row.record->modifiedAt); }},
        {Model::SelectedRole, "selected", [](const Row& row) { return QVariant(row.selected); }},
    };
    table.displayRole = Model::NameRole;
    table.identity = [](const Row& row) { return QString::fromStdString(row.record->path); };
    return table;
}

RowTable<std::string> libraryFolderTable() {
    using Model = LibraryFolderListModel;
    RowTable<std::string> table;
    table.roles = {
        {Model::PathRole, "path",
         [](const std::string& path) { return QVariant(QString::fromStdString(path)); }},
        {Model::NameRole, "name",
         [](const std::string& folder) {
             // fileName() is what follows the last slash: "/home/docs" shows "docs", while the
             // root "/" has nothing there and shows its whole path.
             const QString path = QString::fromStdString(folder);
             const QString name = QFileInfo(path).fileName();
             return QVariant(name.isEmpty() ? path : name);
         }},
    };
    table.displayRole = Model::NameRole;
    table.identity = [](const std::string& path) { return QString::fromStdString(path); };
    return table;
}

} // namespace

LibraryFileListModel::LibraryFileListModel(QObject* parent)
    : RowListModel(libraryFileTable(), parent) {}

// The pointer leads into the shared source, so don't keep it past the next setContent(), which may
// release those records.
const LibraryRecord* LibraryFileListModel::record(int row) const {
    const auto& shown = rows<LibraryFileRow>();
    if (row < 0 || row >= static_cast<int>(shown.size()))
        return nullptr;
    return shown[static_cast<std::size_t>(row)].record;
}

std::vector<std::string> LibraryFileListModel::shownPaths() const {
    std::vector<std::string> paths;
    for (const LibraryFileRow& row : rows<LibraryFileRow>())
        paths.push_back(row.record->path);
    return paths;
}

int LibraryFileListModel::rowOf(const QString& path) const {
    // Paths match byte for byte, by a linear scan over the shown rows; a file beyond the limit
    // counts as absent.
    const std::string wanted = path.toStdString();
    const auto& shown = rows<LibraryFileRow>();
    for (std::size_t row = 0; row < shown.size(); ++row)
        if (shown[row].record->path == wanted)
            return static_cast<int>(row);
    return -1;
}

// A negative row is raised to 0 before the unsigned cast, which would otherwise turn -1 into a
// huge index.
int LibraryFileListModel::landingRow(const QString& path, int row) const {
    const auto landing = libraryselection::landingRow(shownPaths(), path.toStdString(),
                                                      static_cast<std::size_t>(std::max(row, 0)));
    return landing ? static_cast<int>(*landing) : -1;
}

void LibraryFileListModel::setContent(std::shared_ptr<const PresentedRecords> source,
                                      Positions positions, std::int64_t limit) {
    // The rows shown until the update point into the records it replaces.
    const auto previous = std::exchange(source_, std::move(source));
    // Positions index into the source set with them, so both must be replaced before update()
    // reads either.
    positions_ = std::move(positions);
    limit_ = limit;
    update();
}

void LibraryFileListModel::setLimit(std::int64_t limit) {
    limit_ = limit;
    update();
}

// The set is borrowed and read again on later content and limit changes, so it must stay alive
// until replaced. Changes made inside it show only after another update; null selects nothing.
void LibraryFileListModel::setSelection(const std::set<std::string>* selected) {
    selected_ = selected;
    update();
}

void LibraryFileListModel::update() {
    std::vector<LibraryFileRow> shown;
    if (source_ && positions_) {
        shown.reserve(shownUnder(positions_->size(), limit_));
        for (std::size_t i = 0; i < shownUnder(positions_->size(), limit_); ++i) {
            // Positions are not checked against the source here, so each must be a valid index
            // into it. Binding by reference matters, since the row keeps this address.
            const LibraryRecord& record = (*source_)[(*positions_)[i]];
            shown.push_back({&record, selected_ && selected_->contains(record.path)});
        }
    }
    setRows(std::move(shown));
}

LibraryFolderListModel::LibraryFolderListModel(QObject* parent)
    : RowListModel(libraryFolderTable(), parent) {}

void LibraryFolderListModel::setContent(Folders folders, std::int64_t limit) {
    // The old list can go before the update because the rows shown hold their own strings.
    folders_ = std::move(folders);
    limit_ = limit;
    update();
}

void LibraryFolderListModel::setLimit(std::int64_t limit) {
    limit_ = limit;
    update();
}

void LibraryFolderListModel::update() {
    std::vector<std::string> shown;
    // Without a list the rows become empty.
    if (folders_)
        shown.assign(folders_->begin(), folders_->begin() + static_cast<std::ptrdiff_t>(shownUnder(
                                                                folders_->size(), limit_)));
    setRows(std::move(shown));
}

} // namespace tamrel

#include "moc_LibraryFileListModel.cpp"
