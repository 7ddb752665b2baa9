/*
 * Turns the model's grouped downloads into three row lists: the sources, the files of the chosen
 * source, and the source picker. A new grouping, source, search text or kind leads to startFilter,
 * which filters on a background task; the indices it keeps come back to visible_, and showFiles
 * makes rows of them up to the page limit. The indices in visible_ are positions in
 * shownGrouping_, so the two are replaced together, while grouping_ may already be newer during a
 * filter. The chosen source and the selected file live in the model, and changes to them return
 * through its signals.
 */
#include "screens/downloads/DownloadsController.h"

#include "index/DownloadOrigin.h"
#include "kit/DisplayFormat.h"
#include "model/AppDownloads.h"
#include "model/AppModel.h"
#include "model/AppPlans.h"
#include "screens/downloads/DownloadsRules.h"

#include <algorithm>

namespace tamrel {

namespace {

// The numbers overlap those of DownloadFileRole because each enum serves its own row model.
enum DownloadSourceRole {
    SourceIdRole = Qt::UserRole + 1,
    SourceNameRole,
    SourceSymbolRole,
    SourceCountTextRole,
    SourceAccessibleNameRole,
    SourceSelectedRole,
    SourceFigureRole,
};

enum DownloadFileRole {
    DownloadPathRole = Qt::UserRole + 1,
    DownloadNameRole,
    DownloadKindTitleRole,
    DownloadSymbolRole,
    DownloadSizeTextRole,
    DownloadExtensionRole,
    DownloadSourceNameRole,
    DownloadSourceSymbolRole,
    DownloadByteCountRole,
    DownloadModifiedAtRole,
    DownloadSelectedRole,
    DownloadAccessibleNameRole,
};

QString capitalizedKind(FileKind kind) {
    return downloads::kindMenuTitle(kind);
}

// One count is worded three ways: countText for reading, figure as the bare number, and a spoken
// form that follows the name and a comma in accessibleName.
DownloadSourceFace sourceFace(const QString& id, const QString& name, const QString& symbol,
                              std::int64_t count, bool selected) {
    return {.id = id,
            .name = name,
            .symbol = symbol,
            .countText = downloads::fileCountText(count),
            .figure = DisplayFormat::integer(count),
            .accessibleName = name + QStringLiteral(", ") + downloads::spokenFileCount(count),
            .selected = selected};
}

DownloadSourceFace groupFace(const DownloadGroup& group, const QString& selection) {
    const QString id = QString::fromStdString(group.id);
    return sourceFace(id, QString::fromStdString(group.name), QString::fromStdString(group.symbol),
                      static_cast<std::int64_t>(group.files.size()), id == selection);
}

} // namespace

// A row is identified by its source id alone, so a face with another count or selected flag still
// stands for the same source.
DownloadSourceRows::DownloadSourceRows(QObject* parent)
    : RowListModel(
          RowTable<DownloadSourceFace>{
              .roles = {{SourceIdRole, "sourceId", [](const auto& row) { return row.id; }},
                        {SourceNameRole, "name", [](const auto& row) { return row.name; }},
                        {SourceSymbolRole, "symbol", [](const auto& row) { return row.symbol; }},
                        {SourceCountTextRole, "countText",
                         [](const auto& row) { return row.countText; }},
                        {SourceAccessibleNameRole, "accessibleName",
                         [](const auto& row) { return row.accessibleName; }},
                        {SourceSelectedRole, "selected",
                         [](const auto& row) { return row.selected; }},
                        {SourceFigureRole, "figure", [](const auto& row) { return row.figure; }}},
              .displayRole = SourceNameRole,
              .identity = [](const DownloadSourceFace& row) { return row.id; }},
          parent) {}

// The path identifies a file row, so two files with the same name in different folders remain
// separate rows.
DownloadFileRows::DownloadFileRows(QObject* parent)
    : RowListModel(
          RowTable<DownloadFileFace>{
              .roles = {{DownloadPathRole, "path", [](const auto& row) { return row.path; }},
                        {DownloadNameRole, "name", [](const auto& row) { return row.name; }},
                        {DownloadKindTitleRole, "kindTitle",
                         [](const auto& row) { return row.kindTitle; }},
                        {DownloadSymbolRole, "symbol", [](const auto& row) { return row.symbol; }},
                        {DownloadSizeTextRole, "sizeText",
                         [](const auto& row) { return row.sizeText; }},
                        {DownloadExtensionRole, "extension",
                         [](const auto& row) { return row.extension; }},
                        {DownloadSourceNameRole, "sourceName",
                         [](const auto& row) { return row.sourceName; }},
                        {DownloadSourceSymbolRole, "sourceSymbol",
                         [](const auto& row) { return row.sourceSymbol; }},
                        {DownloadByteCountRole, "byteCount",
                         [](const auto& row) { return row.byteCount; }},
                        {DownloadModifiedAtRole, "modifiedAt",
                         [](const auto& row) { return row.modifiedAt; }},
                        {DownloadSelectedRole, "selected",
                         [](const auto& row) { return row.selected; }},
                        {DownloadAccessibleNameRole, "accessibleName",
                         [](const auto& row) { return row.accessibleName; }}},
              .displayRole = DownloadNameRole,
              .identity = [](const DownloadFileFace& row) { return row.path; }},
          parent) {}

// The source and picker lists are filled before a model is set: without one, both hold a single
// "All downloads" row with a count of 0, shown as selected.
DownloadsController::DownloadsController(QObject* parent)
    : ScreenController(parent), sources_(this), files_(this), pickerRows_(this) {
    page_.setPageSize(kFilePageSize);
    page_.setNoun(QStringLiteral("downloads"));
    connect(&page_, &PageWindow::windowChanged, this, &DownloadsController::showFiles);
    showSources();
    showPicker();
}

DownloadsController::~DownloadsController() = default;

// The filter task was built with the executor of the earlier services, so it is dropped here. The
// next startFilter with a grouping builds one with the new services; this call does not start a
// filter itself.
void DownloadsController::runOn(TaskServices services) {
    useServices(std::move(services));
    filterTask_.reset();
}

// What belonged to the previous model is cleared first, so no index in visible_ is read against
// another model's files. readGrouping then runs for a null model too, which empties the lists, and
// for a real one it picks up a grouping that may already be there.
void DownloadsController::modelSet(AppModel* model) {
    grouping_.reset();
    shownGrouping_.reset();
    visible_.clear();
    if (model) {
        follow(model->downloads(), &AppDownloads::groupingChanged, this,
               &DownloadsController::readGrouping);
        follow(model, &AppModel::downloadSourceSelectionChanged, this,
               &DownloadsController::readSelection);
        follow(model, &AppModel::selectedFileChanged, this, &DownloadsController::showFiles);
        follow(model->plans(), &AppPlans::filesTrashed, this, &DownloadsController::dropTrashed);
        followLibraryAvailability([this] { emit groupsChanged(); });
        // Remembering the selection now means that readSelection takes only a later, different
        // value for a change. followGrouping comes after the connections above, so a grouping
        // announced from then on reaches readGrouping.
        lastSelection_ = model->downloadSourceSelection();
        model->downloads()->followGrouping();
    }
    readGrouping();
}

void DownloadsController::readGrouping() {
    grouping_ = model_ ? model_->downloads()->grouping() : nullptr;
    if (grouping_) {
        // The new revision makes the filter key differ even when source, search and kind are the
        // same, so a regrouped library is filtered again. grouping_ and revision_ are both up to
        // date before the model's selection is touched below, because that change can call back
        // into readSelection.
        ++revision_;
        // The chosen source has no downloads any more: all downloads are shown instead.
        const QString chosen = selection();
        if (chosen != QLatin1String(downloads::kAllId) && !grouping_->group(chosen.toStdString()))
            model_->setDownloadSourceSelection(QString::fromLatin1(downloads::kAllId));
    }
    showSources();
    showPicker();
    emit groupsChanged();
    emit selectionChanged();
    startFilter();
}

// An announcement that repeats the known source stops here; going on would clear the selected file
// and return the list to its first page for nothing.
void DownloadsController::readSelection() {
    const QString chosen = selection();
    if (chosen == lastSelection_)
        return;
    lastSelection_ = chosen;
    inputChanged();
    showSources();
    showPicker();
    emit selectionChanged();
    startFilter();
}

// Call this after the input has changed and before startFilter. The paging starts over, and the
// selected file is let go because the new list may not contain it. Without a model only the paging
// is reset.
void DownloadsController::inputChanged() {
    page_.reset();
    if (!model_)
        return;
    model_->setSelectedFile(std::optional<LibraryRecord>());
    model_->setSelectedIDs({});
}

QString DownloadsController::selection() const {
    return model_ ? model_->downloadSourceSelection() : QString::fromLatin1(downloads::kAllId);
}

// Null stands for all downloads: title, startFilter and showFiles take it that way. It also covers
// the time before a grouping has arrived. The pointer leads into grouping_ and must not be kept
// past its replacement.
const DownloadGroup* DownloadsController::selectedGroup() const {
    return grouping_ ? grouping_->group(selection().toStdString()) : nullptr;
}

// The order of the tests matters. An unreadable library is reported before "loading", which would
// otherwise stay up with no grouping on its way, but groups already at hand are still shown. A
// failed filter also sets shownGrouping_, so it ends in Ready, with errorText_ saying what
// happened.
DownloadsController::State DownloadsController::state() const {
    if ((!grouping_ || grouping_->groups.empty()) && libraryUnavailable())
        return State::Unavailable;
    if (!grouping_)
        return State::Loading;
    if (grouping_->groups.empty())
        return State::Empty;
    // Until the first list of files is filtered there is nothing to show but "loading".
    return shownGrouping_ ? State::Ready : State::Loading;
}

QString DownloadsController::totalText() const {
    return DisplayFormat::integer(grouping_ ? static_cast<std::int64_t>(grouping_->all.size()) : 0);
}

// The group of files without a known source is left out of the count. With groups for two websites
// and the unknown one, the text is "downloads · 2 sources". The number of downloads is not part of
// it; only the singular or plural word depends on it.
QString DownloadsController::sourcesText() const {
    std::int64_t sources = 0;
    if (grouping_)
        for (const DownloadGroup& group : grouping_->groups)
            sources += group.id != downloads::kUnknownId ? 1 : 0;
    const bool one = grouping_ && grouping_->all.size() == 1;
    return (one ? QStringLiteral("download · ") : QStringLiteral("downloads · ")) +
           DisplayFormat::countOf(sources, QStringLiteral("source"), QStringLiteral("sources"));
}

QString DownloadsController::title() const {
    const DownloadGroup* group = selectedGroup();
    return group ? QString::fromStdString(group->name) : QStringLiteral("All downloads");
}

QString DownloadsController::note() const {
    const DownloadGroup* group = selectedGroup();
    if (group && group->id == downloads::kUnknownId)
        return QStringLiteral("These files have no saved website. Your files are still here.");
    return QStringLiteral("Sources come from information saved with your files.");
}

// The early return also lets selectSource clear the search without starting another filter when it
// is already empty.
void DownloadsController::setSearch(const QString& search) {
    if (search == search_)
        return;
    search_ = search;
    emit searchChanged();
    inputChanged();
    startFilter();
}

int DownloadsController::kindIndex() const {
    if (!kind_)
        return -1;
    const auto& kinds = downloads::menuKinds();
    const auto found = std::find(kinds.begin(), kinds.end(), *kind_);
    return found == kinds.end() ? -1 : static_cast<int>(found - kinds.begin());
}

// An index outside the menu, such as -1, means no kind. kindTitles has an extra first entry for
// that case, so its positions are one ahead: the title at position 3 belongs to index 2 here.
void DownloadsController::setKindIndex(int index) {
    const auto& kinds = downloads::menuKinds();
    std::optional<FileKind> kind;
    if (index >= 0 && index < static_cast<int>(kinds.size()))
        kind = kinds[static_cast<std::size_t>(index)];
    if (kind == kind_)
        return;
    kind_ = kind;
    emit kindChanged();
    inputChanged();
    startFilter();
}

QString DownloadsController::kindTitle() const {
    return downloads::kindMenuTitle(kind_);
}

QStringList DownloadsController::kindTitles() const {
    QStringList titles{downloads::kindMenuTitle(std::nullopt)};
    for (const FileKind kind : downloads::menuKinds())
        titles.append(downloads::kindMenuTitle(kind));
    return titles;
}

void DownloadsController::setLayout(Layout layout) {
    if (layout == layout_)
        return;
    layout_ = layout;
    emit layoutChanged();
}

// Counts every file the filter kept, including those past the page limit that have no row yet.
QString DownloadsController::visibleCountText() const {
    return DisplayFormat::integer(static_cast<std::int64_t>(visible_.size()));
}

// The revision is left out of the comparison on purpose: after a mere regrouping the list shown
// still answers the same source, search and kind, so loadMore goes on working while the new filter
// runs.
bool DownloadsController::hasCurrentFilter() const {
    return presented_ && presented_->source == selection() && presented_->search == search_ &&
           presented_->kind == kind_;
}

// Searches only the rows made so far, while hasSelection searches all of visible_. With a page
// limit of 50 and the selected file at position 70, hasSelection is true and this gives -1.
int DownloadsController::selectedRow() const {
    const auto& shown = files_.faces();
    const auto found = std::find_if(shown.begin(), shown.end(),
                                    [](const DownloadFileFace& face) { return face.selected; });
    return found == shown.end() ? -1 : static_cast<int>(found - shown.begin());
}

bool DownloadsController::hasSelection() const {
    return model_ && model_->selectedFile() && shownGrouping_ &&
           std::any_of(visible_.begin(), visible_.end(), [&](std::uint32_t index) {
               return shownGrouping_->record(index).path == model_->selectedFile()->path;
           });
}

DownloadsController::FilterKey DownloadsController::currentKey() const {
    return {.revision = revision_, .source = selection(), .search = search_, .kind = kind_};
}

void DownloadsController::startFilter() {
    FilterKey key = currentKey();
    if (!grouping_) {
        // Nothing grouped yet: the empty list stands for this key until the groups arrive.
        visible_.clear();
        shownGrouping_.reset();
        presented_ = key;
        errorText_.clear();
        page_.setTotal(0);
        showFiles();
        return;
    }
    // Built on first use, and again after runOn has dropped it, so that it takes the services then
    // in place.
    if (!filterTask_)
        filterTask_ = std::make_unique<KeyedTask<FilterKey, LibraryIndices>>(
            services().executor, BackgroundExecutor::Priority::utility);
    const DownloadGroup* group = selectedGroup();
    // The worker gets its own share of the grouping because files points into it. Without that
    // share, a regrouping during the filter could free the indices being read. The search text and
    // kind are copied too, so the worker reads no member of the controller.
    auto grouping = grouping_;
    const LibraryIndices* files = group ? &group->files : &grouping->all;
    std::string search = key.search.toStdString();
    const std::optional<FileKind> kind = key.kind;
    filterTask_->start(
        key,
        [grouping, files, search = std::move(search), kind,
         filtering = filtering_](std::stop_token stop) {
            return filtering(*grouping->library, *files, search, kind, stop);
        },
        [this, key, grouping](LibraryIndices kept) {
            // Read before shownGrouping_ is set: the first result moves state() from Loading to
            // Ready, and groupsChanged has to be emitted once that new state can be read.
            const bool first = !shownGrouping_;
            visible_ = std::move(kept);
            shownGrouping_ = grouping;
            presented_ = key;
            errorText_.clear();
            if (first)
                emit groupsChanged();
            // A selected file that the filter did not keep is deselected, so the model never
            // points at a file missing from this list.
            if (model_ && model_->selectedFile()) {
                const std::string& selected = model_->selectedFile()->path;
                if (std::none_of(visible_.begin(), visible_.end(), [&](std::uint32_t index) {
                        return grouping->record(index).path == selected;
                    })) {
                    model_->setSelectedFile(std::optional<LibraryRecord>());
                    model_->setSelectedIDs({});
                }
            }
            // The total goes in before showFiles, which cuts the list at the page's limit.
            page_.setTotal(static_cast<qint64>(visible_.size()));
            showFiles();
        },
        [this, key, grouping](std::exception_ptr error) {
            // Said as what it is: an empty list would read as "No matching downloads".
            QString sentence;
            // Rethrowing is the way to reach the message inside an exception_ptr. Something thrown
            // that is not a std::exception leaves the sentence empty and gets the general one
            // below.
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& failure) {
                sentence = QString::fromUtf8(failure.what());
            } catch (...) {
            }
            if (sentence.isEmpty())
                sentence = QStringLiteral("These downloads could not be listed.");
            const bool first = !shownGrouping_;
            errorText_ = sentence;
            // The list is emptied but still counts as the answer to this key. Setting
            // shownGrouping_ and presented_ ends the loading state and makes hasCurrentFilter
            // true, as a successful filter would.
            visible_.clear();
            shownGrouping_ = grouping;
            presented_ = key;
            if (first)
                emit groupsChanged();
            page_.setTotal(0);
            showFiles();
        });
    // Told at once, while the old rows are still up: currentKey may have moved on, so
    // hasCurrentFilter can already give another answer.
    emit filesChanged();
}

// Rebuilds the rows from visible_ without filtering again, which is enough when only the page
// limit or the selected file changes. If 120 files were kept and the limit is 50, the first 50 get
// a face. Without a shown grouping the list becomes empty.
void DownloadsController::showFiles() {
    std::vector<DownloadFileFace> faces;
    if (shownGrouping_) {
        // The source is shown on each row only among all downloads; inside one source it would
        // repeat the title.
        const bool showSource = selectedGroup() == nullptr;
        const std::string selected =
            model_ && model_->selectedFile() ? model_->selectedFile()->path : std::string();
        const std::size_t shown =
            std::min<std::size_t>(visible_.size(), static_cast<std::size_t>(page_.limit()));
        faces.reserve(shown);
        for (std::size_t at = 0; at < shown; ++at) {
            const LibraryRecord& record = shownGrouping_->record(visible_[at]);
            DownloadFileFace face{
                .path = QString::fromStdString(record.path),
                .name = QString::fromStdString(record.name),
                .kindTitle = capitalizedKind(record.kind),
                .symbol = QString::fromUtf8(symbol(record.kind)),
                .sizeText = DisplayFormat::byteCount(record.size),
                .extension = downloads::tileExtension(record.path),
                .byteCount = static_cast<double>(record.size),
                .modifiedAt = record.modifiedAt,
                .selected = !selected.empty() && record.path == selected,
            };
            // Looked up even when the row does not show it, because the spoken text names the
            // origin in both cases.
            const auto origin = DownloadOrigin::from(record.sourceURL());
            if (showSource && origin) {
                face.sourceName = QString::fromStdString(origin->name);
                face.sourceSymbol = QString::fromStdString(origin->symbol);
            }
            // A record without a download date is spoken with its creation date instead.
            face.accessibleName = downloads::spokenFile(
                face.name, origin ? QString::fromStdString(origin->name) : QString(), face.sizeText,
                DisplayFormat::abbreviatedDate(record.downloadedAt().value_or(record.createdAt)));
            faces.push_back(std::move(face));
        }
    }
    files_.update(std::move(faces));
    emit filesChanged();
}

// The files leave the list at once; the downloads are grouped again without them after.
void DownloadsController::dropTrashed(const std::set<std::string>& paths) {
    if (!shownGrouping_)
        return;
    // Only indices are removed and the grouping is left as it is, so the others still fit: {2, 5,
    // 9} without the trashed 5 becomes {2, 9}. If the size has not changed, none of the trashed
    // files was listed and nothing is redrawn.
    const std::size_t before = visible_.size();
    std::erase_if(visible_, [&](std::uint32_t index) {
        return paths.contains(shownGrouping_->record(index).path);
    });
    if (visible_.size() == before)
        return;
    page_.setTotal(static_cast<qint64>(visible_.size()));
    showFiles();
}

// Runs again on a new selection as well as a new grouping, since the chosen source decides both
// the selected flags and which groups are featured. featured_ holds positions in grouping_->groups
// and is rebuilt with every grouping for that reason.
void DownloadsController::showSources() {
    featured_.clear();
    std::vector<DownloadSourceFace> faces;
    const QString chosen = selection();
    const std::int64_t total = grouping_ ? static_cast<std::int64_t>(grouping_->all.size()) : 0;
    faces.push_back(sourceFace(QString::fromLatin1(downloads::kAllId),
                               QStringLiteral("All downloads"), QStringLiteral("tray.full"), total,
                               chosen == QLatin1String(downloads::kAllId)));
    if (grouping_) {
        featured_ = downloads::featuredGroups(grouping_->groups, chosen.toStdString());
        bool unknownFeatured = false;
        for (const std::size_t at : featured_) {
            const DownloadGroup& group = grouping_->groups[at];
            unknownFeatured = unknownFeatured || group.id == downloads::kUnknownId;
            faces.push_back(groupFace(group, chosen));
        }
        // Files without a known source keep a row of their own at the end, unless that group is
        // already among the featured ones; adding it twice would give two rows the same identity.
        const DownloadGroup* unknown = grouping_->group(downloads::kUnknownId);
        if (unknown && !unknownFeatured)
            faces.push_back(groupFace(*unknown, chosen));
    }
    sources_.update(std::move(faces));
}

void DownloadsController::setPickerQuery(const QString& query) {
    if (query == pickerQuery_)
        return;
    pickerQuery_ = query;
    pickerPage_.reset();
    showPicker();
}

// Rebuilds the rows even if the query was already empty, because the picker may have been extended
// with pickerLoadMore.
void DownloadsController::resetPicker() {
    pickerQuery_.clear();
    pickerPage_.reset();
    showPicker();
}

// The id is read from the rows themselves, not from pickerMatches_, because the two are offset
// while the query is empty: row 0 is then "All downloads" and row 1 the first match. With a query,
// row 0 is the first match. A row out of range gives an empty id.
QString DownloadsController::pickerSourceAt(int row) const {
    const std::vector<DownloadSourceFace>& faces = pickerRows_.faces();
    if (row < 0 || static_cast<std::size_t>(row) >= faces.size())
        return {};
    return faces[static_cast<std::size_t>(row)].id;
}

void DownloadsController::pickerLoadMore() {
    if (pickerPage_.showMore(static_cast<std::int64_t>(pickerMatches_.size())))
        showPicker();
}

bool DownloadsController::pickerHasMore() const {
    return pickerPage_.hasMore(static_cast<std::int64_t>(pickerMatches_.size()));
}

QString DownloadsController::pickerEmptyText() const {
    if (!pickerMatches_.empty())
        return {};
    return QStringLiteral("No sources match \u201C") + pickerQuery_ + QStringLiteral("\u201D");
}

// pickerMatches_ holds positions in the groups, so it is worked out anew for each grouping. "All
// downloads" appears only without a query and comes on top of the page: if 20 matches are visible,
// there are 21 rows.
void DownloadsController::showPicker() {
    // Gives the reference below something lasting to refer to while there is no grouping.
    static const std::vector<DownloadGroup> noGroups;
    const auto& groups = grouping_ ? grouping_->groups : noGroups;
    pickerMatches_ = downloads::matchingSources(groups, pickerQuery_);
    const QString chosen = selection();
    std::vector<DownloadSourceFace> faces;
    if (pickerQuery_.isEmpty())
        faces.push_back(sourceFace(QString::fromLatin1(downloads::kAllId),
                                   QStringLiteral("All downloads"), QStringLiteral("tray.full"),
                                   grouping_ ? static_cast<std::int64_t>(grouping_->all.size()) : 0,
                                   chosen == QLatin1String(downloads::kAllId)));
    const auto shown = static_cast<std::size_t>(
        pickerPage_.visibleCount(static_cast<std::int64_t>(pickerMatches_.size())));
    for (std::size_t at = 0; at < shown; ++at)
        faces.push_back(groupFace(groups[pickerMatches_[at]], chosen));
    pickerRows_.update(std::move(faces));
    emit pickerChanged();
}

// Search and kind are cleared even if the source is already the chosen one. They go through their
// own setters after the source is set, so the last filter started has the new source, no search
// text and no kind in its key.
void DownloadsController::selectSource(const QString& id) {
    if (!model_)
        return;
    model_->setSelectedFile(std::optional<LibraryRecord>());
    model_->setSelectedIDs({});
    model_->setDownloadSourceSelection(id);
    setSearch(QString());
    setKindIndex(-1);
}

// Looks through all the kept files, also those past the page limit. The file becomes the whole
// selection; a path that is not in the list leaves the selection as it was.
void DownloadsController::selectFile(const QString& path) {
    if (!model_ || !shownGrouping_)
        return;
    const std::string wanted = path.toStdString();
    for (const std::uint32_t index : visible_) {
        const LibraryRecord& record = shownGrouping_->record(index);
        if (record.path != wanted)
            continue;
        model_->setSelectedFile(record);
        model_->setSelectedIDs({record.path});
        return;
    }
}

// A selected file or a set of selected ids alone is enough to go on, and both are then cleared
// together.
void DownloadsController::clearSelection() {
    if (!model_ || (!model_->selectedFile() && model_->selectedIDs().empty()))
        return;
    model_->setSelectedFile(std::optional<LibraryRecord>());
    model_->setSelectedIDs({});
}

// Ignored while the list shown belongs to an earlier source, search or kind: inputChanged has
// already reset the paging for the list to come, and extending it now would act on the old one.
void DownloadsController::loadMore() {
    if (hasCurrentFilter())
        page_.loadMore();
}

} // namespace tamrel
