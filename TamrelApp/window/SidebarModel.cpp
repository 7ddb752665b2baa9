#include "window/SidebarModel.h"

#include "model/AppModel.h"
#include "scaffold/Navigation.h"

#include <algorithm>

namespace tamrel {

namespace {

QString kindName(SidebarRow::Kind kind) {
    switch (kind) {
    case SidebarRow::Kind::brand:
        return QStringLiteral("brand");
    case SidebarRow::Kind::entry:
        return QStringLiteral("entry");
    case SidebarRow::Kind::divider:
        return QStringLiteral("divider");
    case SidebarRow::Kind::locationsHeader:
        return QStringLiteral("locations");
    case SidebarRow::Kind::connectionMessage:
        return QStringLiteral("message");
    case SidebarRow::Kind::folder:
        return QStringLiteral("folder");
    case SidebarRow::Kind::moreToggle:
        return QStringLiteral("more");
    case SidebarRow::Kind::savedSearch:
        return QStringLiteral("search");
    }
    return {};
}

} // namespace

SidebarModel::SidebarModel(QObject* parent) : QAbstractListModel(parent) {
    update();
}

void SidebarModel::setModel(AppModel* model) {
    if (model == model_)
        return;
    for (const auto& connection : connections_)
        disconnect(connection);
    connections_.clear();
    model_ = model;
    if (model) {
        // Every property the rows or the status line read.
        for (auto signal : {&AppModel::sectionChanged, &AppModel::librarySummaryChanged,
                            &AppModel::libraryKindChanged, &AppModel::libraryPresetChanged,
                            &AppModel::connectionMessageChanged, &AppModel::rootsChanged,
                            &AppModel::activeScanRootPathChanged})
            connections_.append(connect(model, signal, this, &SidebarModel::update));
        connections_.append(connect(model->projects(), &AppProjects::savedSearchesChanged, this,
                                    &SidebarModel::update));
        for (auto signal : {&AppModel::isIndexingChanged, &AppModel::isPausedChanged})
            connections_.append(connect(model, signal, this, &SidebarModel::statusChanged));
    }
    update();
    emit modelChanged();
    emit statusChanged();
}

void SidebarModel::setFooter(bool footer) {
    if (footer == footer_)
        return;
    footer_ = footer;
    update();
    emit footerChanged();
}

void SidebarModel::setAdvancedExpanded(bool expanded) {
    if (expanded == advancedExpanded_)
        return;
    advancedExpanded_ = expanded;
    update();
    emit advancedExpandedChanged();
}

QString SidebarModel::statusText() const {
    return model_ ? sidebarStatusText(model_->isIndexing(), model_->isPaused())
                  : sidebarStatusText(false, false);
}

bool SidebarModel::indexing() const {
    return model_ && model_->isIndexing();
}

SidebarInput SidebarModel::input() const {
    SidebarInput input;
    input.advancedExpanded = advancedExpanded_;
    if (!model_)
        return input;
    const AppModel& model = *model_;
    input.section = model.section();
    input.libraryKind = model.libraryKind();
    input.libraryPreset = model.libraryPreset();
    if (const auto& summary = model.librarySummary()) {
        input.itemCount = summary->itemCount;
        input.largeFileCount = summary->largeFileCount;
        input.screenshotCount = summary->screenshotCount;
        for (const auto& [kind, category] : summary->categories)
            input.categoryCounts[kind] = category.count;
    }
    input.connectionMessage = model.connectionMessage();
    for (const FolderGrant& grant : model.roots())
        input.folders.push_back({grant.path, grant.available});
    input.activeScanRootPath = model.activeScanRootPath();
    for (const SavedSearch& search : model.projects()->savedSearches())
        input.savedSearches.push_back({search.id, search.name, search.query});
    return input;
}

void SidebarModel::update() {
    const SidebarInput current = input();
    replaceRows(footer_ ? sidebarFooterRows(current) : sidebarRows(current));
}

// Rows keep their place across updates: the unchanged rows at both ends stay, the rows between
// them are removed and inserted, and rows that stayed but changed report their new data.
void SidebarModel::replaceRows(std::vector<SidebarRow> fresh) {
    const std::size_t oldCount = rows_.size();
    const std::size_t newCount = fresh.size();
    std::size_t prefix = 0;
    while (prefix < oldCount && prefix < newCount && rows_[prefix].key == fresh[prefix].key)
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < oldCount - prefix && suffix < newCount - prefix &&
           rows_[oldCount - 1 - suffix].key == fresh[newCount - 1 - suffix].key)
        ++suffix;

    const int first = static_cast<int>(prefix);
    const std::size_t removed = oldCount - prefix - suffix;
    const std::size_t inserted = newCount - prefix - suffix;
    if (removed > 0) {
        beginRemoveRows({}, first, first + static_cast<int>(removed) - 1);
        rows_.erase(rows_.begin() + first, rows_.begin() + first + static_cast<long>(removed));
        endRemoveRows();
    }
    if (inserted > 0) {
        beginInsertRows({}, first, first + static_cast<int>(inserted) - 1);
        rows_.insert(rows_.begin() + first, fresh.begin() + first,
                     fresh.begin() + first + static_cast<long>(inserted));
        endInsertRows();
    }
    for (std::size_t row = 0; row < rows_.size(); ++row) {
        if (rows_[row] == fresh[row])
            continue;
        rows_[row] = fresh[row];
        const QModelIndex changed = index(static_cast<int>(row));
        emit dataChanged(changed, changed);
    }
}

int SidebarModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant SidebarModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SidebarRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return row.title;
    case KindRole:
        return kindName(row.kind);
    case SymbolRole:
        return row.symbol;
    case CountRole:
        return row.count;
    case IdentifierRole:
        return row.identifier;
    case ActiveRole:
        return row.active;
    case PathRole:
        return row.path;
    case ScanningRole:
        return row.scanning;
    case UnavailableRole:
        return row.unavailable;
    case ExpandedRole:
        return row.expanded;
    default:
        return {};
    }
}

QHash<int, QByteArray> SidebarModel::roleNames() const {
    return {
        {KindRole, "kind"},
        {TitleRole, "title"},
        {SymbolRole, "symbol"},
        {CountRole, "count"},
        {IdentifierRole, "identifier"},
        {ActiveRole, "active"},
        {PathRole, "path"},
        {ScanningRole, "scanning"},
        {UnavailableRole, "unavailable"},
        {ExpandedRole, "expanded"},
    };
}

void SidebarModel::activate(int index) {
    if (index < 0 || index >= rowCount())
        return;
    // A copy: the writes below update the rows while the action runs.
    const SidebarRow row = rows_[static_cast<std::size_t>(index)];
    if (row.action == SidebarRow::Action::toggleMore) {
        setAdvancedExpanded(!advancedExpanded_);
        return;
    }
    if (!model_)
        return;
    AppModel& model = *model_;
    switch (row.action) {
    case SidebarRow::Action::none:
    case SidebarRow::Action::toggleMore:
        break;
    case SidebarRow::Action::show:
        Navigation::show(model, row.section);
        break;
    case SidebarRow::Action::library:
        Navigation::showLibrary(model, row.fileKind, row.preset);
        break;
    case SidebarRow::Action::cleanUp:
        emit cleanUpChosen();
        Navigation::show(model, AppSection::storage);
        break;
    case SidebarRow::Action::vault:
        model.setQuery(QString());
        Navigation::show(model, AppSection::vault);
        break;
    case SidebarRow::Action::folder:
        Navigation::showFolder(model, row.path.toStdString());
        break;
    case SidebarRow::Action::savedSearch:
        Navigation::showSavedSearch(model, row.query);
        break;
    }
}

void SidebarModel::connectFolder() {
    if (model_)
        model_->presentFolderPicker(std::nullopt, false);
}

} // namespace tamrel

#include "moc_SidebarModel.cpp"
