// The list models views read, their roles, and how the model's state reaches them.

#include "common/Paths.h"
#include "model/AppModelPrivate.h"
#include "model/LibraryFilesModel.h"
#include "model/RecordRoles.h"
#include "model/ValueListModel.h"

namespace tamrel {

namespace {

// Builds the list models through which views read the app model's state, and announces changes to
// folders and files. createListModels pairs each value list with a table of role names and a
// function that turns one element and a role into a QVariant. The accessors then hand the models
// out as plain Qt models. Roles are shared between the lists, so one number can serve several
// models, and they start above Qt::UserRole to stay clear of Qt's own: IdRole is 257 and
// Sha256Role is 270.
enum ListRole {
    IdRole = Qt::UserRole + 1,
    PathRole_,
    NameRole_,
    AvailableRole,
    PathsRole,
    CountRole,
    QueryRole,
    TitleRole,
    DateRole,
    UndoneRole,
    ErrorRole,
    FilesRole,
    SizeRole_,
    Sha256Role,
};

// Keeps order and duplicates, so the result has one entry per input string; an empty vector gives
// an empty list. The strings are read as UTF-8.
QStringList qstrings(const std::vector<std::string>& values) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(values.size()));
    for (const auto& value : values)
        list << QString::fromStdString(value);
    return list;
}

} // namespace

// Must run before an accessor's result is used. Each model takes this object as its parent, so Qt
// deletes them together with it. A new role needs both an entry in the name table, which lets QML
// find it, and a case in the switch, which supplies its value.
void AppModel::createListModels() {
    filesModel_ = new LibraryFilesModel(this);
    resultsModel_ = new ValueList<LibraryRecord>(recordRoleNames(), &recordData, this);
    // Connected folders: path, name (its last component), available.
    rootsModel_ = new ValueList<FolderGrant>(
        {{PathRole_, "path"}, {NameRole_, "name"}, {AvailableRole, "available"}},
        [](const FolderGrant& grant, int role) -> QVariant {
            // Qt::DisplayRole shares the name's case, so a view that knows no custom roles still
            // shows readable text.
            switch (role) {
            case Qt::DisplayRole:
            case NameRole_:
                return QString::fromStdString(paths::lastComponent(grant.path));
            case PathRole_:
                return QString::fromStdString(grant.path);
            case AvailableRole:
                return grant.available;
            // An invalid QVariant is Qt's way to say that there is no data for a role.
            default:
                return {};
            }
        },
        this);
    // Projects: id, name, paths, count.
    spacesModel_ = new ValueList<ProjectSpace>(
        {{IdRole, "id"}, {NameRole_, "name"}, {PathsRole, "paths"}, {CountRole, "count"}},
        [](const ProjectSpace& space, int role) -> QVariant {
            switch (role) {
            case IdRole:
                return QString::fromStdString(space.id);
            case Qt::DisplayRole:
            case NameRole_:
                return QString::fromStdString(space.name);
            case PathsRole:
                return qstrings(space.paths);
            case CountRole:
                // Narrowed to int, which QML reads as an ordinary number: three paths give 3, none
                // gives 0.
                return static_cast<int>(space.paths.size());
            default:
                return {};
            }
        },
        this);
    // Saved searches: id, name, query.
    savedSearchesModel_ = new ValueList<SavedSearch>(
        {{IdRole, "id"}, {NameRole_, "name"}, {QueryRole, "query"}},
        [](const SavedSearch& search, int role) -> QVariant {
            switch (role) {
            case IdRole:
                return QString::fromStdString(search.id);
            case Qt::DisplayRole:
            case NameRole_:
                return QString::fromStdString(search.name);
            case QueryRole:
                return QString::fromStdString(search.query);
            default:
                return {};
            }
        },
        this);
    // Receipts, newest first: id, title, date, undone, error, paths (the original paths), count.
    actionsModel_ = new ValueList<ActionReceipt>(
        {{IdRole, "id"},
         {TitleRole, "title"},
         {DateRole, "date"},
         {UndoneRole, "undone"},
         {ErrorRole, "error"},
         {PathsRole, "paths"},
         {CountRole, "count"}},
        [](const ActionReceipt& receipt, int role) -> QVariant {
            switch (role) {
            case IdRole:
                return QString::fromStdString(receipt.id);
            case Qt::DisplayRole:
            case TitleRole:
                return QString::fromStdString(receipt.title);
            case DateRole:
                return dateTime(receipt.date);
            case UndoneRole:
                return receipt.undone;
            case ErrorRole:
                // A receipt without an error gives an empty string, not an invalid value, so a
                // binding can treat it as text in both cases.
                return QString::fromStdString(receipt.error.value_or(std::string()));
            case PathsRole: {
                QStringList paths;
                for (const auto& entry : receipt.entries)
                    paths << QString::fromStdString(entry.originalPath);
                return paths;
            }
            case CountRole:
                // Counts entries, so it matches the length of the paths list even when two entries
                // share an original path.
                return static_cast<int>(receipt.entries.size());
            default:
                return {};
            }
        },
        this);
    // Groups of identical files: files (FileItem values), paths, count, size (of one), sha256.
    duplicatesModel_ = new ValueList<std::vector<LibraryRecord>>(
        {{FilesRole, "files"},
         {PathsRole, "paths"},
         {CountRole, "count"},
         {SizeRole_, "size"},
         {Sha256Role, "sha256"}},
        [](const std::vector<LibraryRecord>& group, int role) -> QVariant {
            // Qt::DisplayRole has no case here and gives an invalid value, so views must ask for
            // the named roles.
            switch (role) {
            case FilesRole: {
                // The list is built anew at each read, with one FileItem per record, so reading
                // this role costs more as the group grows.
                QVariantList files;
                for (const auto& record : group)
                    files << QVariant::fromValue(FileItem(record));
                return files;
            }
            case PathsRole: {
                QStringList paths;
                for (const auto& record : group)
                    paths << QString::fromStdString(record.path);
                return paths;
            }
            case CountRole:
                return static_cast<int>(group.size());
            case SizeRole_:
                // The first record speaks for the whole group, so three identical files of 10
                // bytes give 10, not 30. The check comes first because indexing an empty vector is
                // undefined.
                return group.empty() ? QVariant() : QVariant::fromValue<qint64>(group[0].size);
            case Sha256Role:
                // An empty group and a first record without a hash both give an empty string.
                return group.empty()
                           ? QString()
                           : QString::fromStdString(group[0].sha256().value_or(std::string()));
            default:
                return {};
            }
        },
        this);
}

QAbstractListModel* AppModel::filesModel() const {
    return filesModel_;
}
QAbstractListModel* AppModel::resultsModel() const {
    return resultsModel_;
}
QAbstractListModel* AppModel::rootsModel() const {
    return rootsModel_;
}
QAbstractListModel* AppModel::spacesModel() const {
    return spacesModel_;
}
QAbstractListModel* AppModel::savedSearchesModel() const {
    return savedSearchesModel_;
}
QAbstractListModel* AppModel::actionsModel() const {
    return actionsModel_;
}
QAbstractListModel* AppModel::duplicatesModel() const {
    return duplicatesModel_;
}

// The callback runs before the signal and gets the full grants, while the signal carries only
// their paths. Both read roots_ at the time of the call, so update the folders first, as
// removeRoot does.
void AppModel::announceLibraryAccessChanged() {
    if (onLibraryAccessChanged)
        onLibraryAccessChanged(roots_);
    emit libraryAccessChanged(qstrings(pathsOf(roots_)));
}

// Carries no data: a listener that needs the files has to read them from the model.
void AppModel::announceLibraryFilesChanged() {
    if (onLibraryFilesChanged)
        onLibraryFilesChanged();
    emit libraryFilesChanged();
}

} // namespace tamrel
