/*
 * Searches the picker's files for the typed text, lists a growing page of the matches and collects
 * ticked files until they are added. A query change goes through `derive`, which resets the page
 * and calls `run` at once or after the typing pause; the result replaces `matches_` and is
 * published as rows. Ticks live apart from the matches, in `selected_`, so a new search leaves
 * them alone. Whatever changes matches, page or ticks must call `publishRows`, because the rows
 * are copies.
 */
#include "screens/projects/ProjectFilePicker.h"

#include "index/FileKind.h"
#include "kit/DisplayFormat.h"
#include "screens/projects/ProjectRules.h"

#include <algorithm>
#include <unordered_set>

namespace tamrel {

namespace rules = projectrules;

namespace {

// The path is the row's identity, so ticking a file changes its `chosen` value but not which row
// it is.
RowTable<PickerRow> pickerRowTable() {
    using Row = const PickerRow&;
    return {.roles = {{PickerRows::PathRole, "path",
                       [](Row r) { return QVariant(QString::fromStdString(r.record.path)); }},
                      {PickerRows::NameRole, "name",
                       [](Row r) { return QVariant(QString::fromStdString(r.record.name)); }},
                      {PickerRows::SizeTextRole, "sizeText",
                       [](Row r) { return QVariant(DisplayFormat::byteCount(r.record.size)); }},
                      {PickerRows::SymbolRole, "symbol",
                       [](Row r) { return QVariant(QString::fromUtf8(symbol(r.record.kind))); }},
                      {PickerRows::ModifiedAtRole, "modifiedAt",
                       [](Row r) { return QVariant(r.record.modifiedAt); }},
                      {PickerRows::ByteCountRole, "byteCount",
                       [](Row r) { return QVariant(static_cast<qint64>(r.record.size)); }},
                      {PickerRows::ChosenRole, "chosen", [](Row r) { return QVariant(r.chosen); }}},
            .displayRole = PickerRows::NameRole,
            .identity = [](Row r) { return QString::fromStdString(r.record.path); }};
}

} // namespace

PickerRows::PickerRows(QObject* parent) : RowListModel(pickerRowTable(), parent) {}

ProjectFilePicker::ProjectFilePicker(ProjectSpace space, SharedLibrary files, Add add,
                                     TaskServices services, QObject* parent)
    : QObject(parent), space_(std::move(space)), files_(std::move(files)), add_(std::move(add)),
      rows_(this), typing_(services.clock, kTypingPause), task_(services.executor) {
    // A null library becomes an empty one, so the code below can dereference `files_` without a
    // test.
    if (!files_)
        files_ = std::make_shared<const LibraryList>();
    derive();
}

ProjectFilePicker::~ProjectFilePicker() = default;

QString ProjectFilePicker::heading() const {
    return rules::pickerHeading(space_.name);
}

void ProjectFilePicker::setQuery(const QString& query) {
    if (query == query_)
        return;
    query_ = query;
    emit queryChanged();
    derive();
}

// A new search: the page shrinks back at once, the previous matches stay until the new ones
// come, and typing waits for a pause.
void ProjectFilePicker::derive() {
    // Cancelled before the pause begins, so that a search for the previous query does not deliver
    // its matches while typing waits.
    task_.cancel();
    searching_ = true;
    visibleLimit_ = kPageSize;
    publishRows();
    emit matchesChanged();
    if (query_.isEmpty()) {
        // The empty query runs at once; a search still scheduled from earlier typing would only
        // repeat it.
        typing_.cancel();
        run();
    } else {
        typing_.schedule([this] { run(); });
    }
}

void ProjectFilePicker::run() {
    // The work gets its own copies of the links and the query and a share of the files, so it
    // reads no member while the user goes on typing. Only the result callback touches the picker.
    std::unordered_set<std::string> linked(space_.paths.begin(), space_.paths.end());
    task_.start(
        query_,
        [files = files_, linked = std::move(linked), filter = query_](std::stop_token stop) {
            return rules::pickerMatches(*files, linked, filter, stop);
        },
        [this](std::vector<std::size_t> matches) {
            matches_ = std::move(matches);
            searching_ = false;
            publishRows();
            emit matchesChanged();
        });
}

void ProjectFilePicker::publishRows() {
    // With 250 matches and a limit of 200 this gives 200 rows, with 40 matches 40.
    const std::size_t count = std::min(matches_.size(), static_cast<std::size_t>(visibleLimit_));
    std::vector<PickerRow> shown;
    shown.reserve(count);
    for (std::size_t at = 0; at < count; ++at) {
        const LibraryRecord& record = (*files_)[matches_[at]];
        // The tick is looked up by path, so a file ticked under one query is shown ticked when
        // another query finds it.
        shown.push_back({record, selected_.contains(record.path)});
    }
    rows_.update(std::move(shown));
}

ProjectFilePicker::State ProjectFilePicker::state() const {
    // Matches of the previous query keep the state at `Listing` during a new search. `Empty` needs
    // a finished search without matches.
    if (!matches_.empty())
        return Listing;
    return searching_ ? Finding : Empty;
}

QString ProjectFilePicker::pagingText() const {
    const std::size_t shown = std::min(matches_.size(), static_cast<std::size_t>(visibleLimit_));
    return QString::number(shown) + QStringLiteral(" of ") +
           DisplayFormat::integer(static_cast<std::int64_t>(matches_.size())) +
           QStringLiteral(" files");
}

bool ProjectFilePicker::hasMore() const {
    return static_cast<std::int64_t>(matches_.size()) > visibleLimit_;
}

QString ProjectFilePicker::emptyTitle() const {
    // Depends on the picker's files and not on the matches, so the text stays the same for the
    // picker's whole life.
    return files_->empty() ? QStringLiteral("Connect your files first")
                           : QStringLiteral("No files to add here");
}

QString ProjectFilePicker::emptyMessage() const {
    return files_->empty() ? QStringLiteral("Use Connect your computer in the main window. Your "
                                            "files will appear in the library automatically.")
                           : QStringLiteral("Try another name or folder. Files already in this "
                                            "project won\u2019t appear here.");
}

QString ProjectFilePicker::selectedText() const {
    return QString::number(selected_.size()) + QStringLiteral(" selected");
}

QString ProjectFilePicker::addText() const {
    return rules::addButton(selected_.size());
}

void ProjectFilePicker::setChosen(int row, bool chosen) {
    const auto& shown = rows_.shown();
    if (row < 0 || static_cast<std::size_t>(row) >= shown.size())
        return;
    // Rows are published from the start of `matches_` in the same order, so a row number is also a
    // position there.
    const std::size_t index = matches_[static_cast<std::size_t>(row)];
    const std::string& path = (*files_)[index].path;
    // Setting a tick to the value it already has publishes and announces nothing.
    if (chosen == selected_.contains(path))
        return;
    if (chosen)
        selected_.emplace(path, index);
    else
        selected_.erase(path);
    publishRows();
    emit selectionChanged();
}

void ProjectFilePicker::selectShown() {
    const std::size_t count = std::min(matches_.size(), static_cast<std::size_t>(visibleLimit_));
    const std::size_t before = selected_.size();
    for (std::size_t at = 0; at < count; ++at)
        selected_.emplace((*files_)[matches_[at]].path, matches_[at]);
    // `emplace` leaves files already ticked as they are, so an unchanged size means the whole page
    // was ticked before.
    if (selected_.size() == before)
        return;
    publishRows();
    emit selectionChanged();
}

void ProjectFilePicker::showMore() {
    // Only the page grows, for example from 100 to 200; the matches are at hand and no search is
    // started.
    visibleLimit_ += kPageSize;
    publishRows();
    emit matchesChanged();
}

bool ProjectFilePicker::add() {
    if (selected_.empty() || added_)
        return false;
    // Set before the action is called, so a second call, even from within the action, returns
    // false and the files are handed over once.
    added_ = true;
    std::vector<std::size_t> indexes;
    indexes.reserve(selected_.size());
    for (const auto& [path, index] : selected_)
        indexes.push_back(index);
    // The map yields its entries in no particular order: indexes 7, 2 and 5 become 2, 5 and 7.
    std::sort(indexes.begin(), indexes.end()); // library order
    std::vector<LibraryRecord> chosen;
    chosen.reserve(indexes.size());
    for (const std::size_t index : indexes)
        chosen.push_back((*files_)[index]);
    if (add_)
        add_(std::move(chosen));
    return true;
}

} // namespace tamrel

#include "moc_ProjectFilePicker.cpp"
