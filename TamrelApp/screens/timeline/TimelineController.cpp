/*
 * Orders the library by a chosen date on a worker and shows the first rows of the result. A change
 * of library, folders or event leads to derive(), whose result is stored as the library, its order
 * and the event together; showRows() then hands them to the row model and the page, and
 * updateState() works out the screen's state. Positions in an order are valid only for the library
 * they were made from, so the two are kept and replaced as a pair. The row model holds plain
 * pointers into that library and shares its ownership.
 */
#include "screens/timeline/TimelineController.h"

#include "index/FileKind.h"
#include "model/AppModel.h"
#include "model/AppPlans.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace tamrel {

namespace {

// The getters follow the row's file pointer unchecked, so a row in the model must have a file. The
// path serves as identity, which lets a file keep its row when a new library brings a new record
// for it.
RowTable<TimelineRow> timelineTable() {
    using Row = TimelineRow;
    RowTable<Row> table;
    table.roles = {
        {TimelineRows::PathRole, "path",
         [](const Row& row) { return QVariant(QString::fromStdString(row.file->path)); }},
        {TimelineRows::NameRole, "name",
         [](const Row& row) { return QVariant(QString::fromStdString(row.file->name)); }},
        {TimelineRows::SizeRole, "size",
         [](const Row& row) { return QVariant(static_cast<double>(row.file->size)); }},
        {TimelineRows::ModifiedAtRole, "modifiedAt",
         [](const Row& row) { return QVariant(row.file->modifiedAt); }},
        {TimelineRows::SymbolRole, "symbol",
         [](const Row& row) {
             const std::string_view name = symbol(row.file->kind);
             return QVariant(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
         }},
        {TimelineRows::SubtitleRole, "subtitle",
         [](const Row& row) { return QVariant(timelineSubtitle(row.event)); }},
        {TimelineRows::DayTextRole, "dayText",
         [](const Row& row) {
             return QVariant(timelineDayText(timelineDate(*row.file, row.event)));
         }},
        {TimelineRows::TimeTextRole, "timeText",
         [](const Row& row) {
             return QVariant(timelineTimeText(timelineDate(*row.file, row.event)));
         }},
    };
    // Size goes out as a double, the number type QML works with.
    table.displayRole = TimelineRows::NameRole;
    table.identity = [](const Row& row) { return QString::fromStdString(row.file->path); };
    return table;
}

} // namespace

// After a library update the same file sits at another address, so unequal pointers fall back to
// comparing the shown fields. The last test covers the date the event reads: a new indexedAt
// matters on an indexed row but not on a modified one.
bool TimelineRow::operator==(const TimelineRow& other) const {
    if (event != other.event)
        return false;
    if (file == other.file)
        return true;
    return file && other.file && file->path == other.file->path && file->name == other.file->name &&
           file->kind == other.file->kind && file->size == other.file->size &&
           file->modifiedAt == other.file->modifiedAt &&
           timelineDate(*file, event) == timelineDate(*other.file, event);
}

TimelineRows::TimelineRows(QObject* parent) : RowListModel(timelineTable(), parent) {}

void TimelineRows::setContent(SharedLibrary files, Order order, TimelineEvent event,
                              std::int64_t limit) {
    // The rows shown until the update point into the library it replaces.
    const auto previous = std::exchange(files_, std::move(files));
    // The order must belong to the library just stored, since update() indexes one with the other
    // unchecked.
    order_ = std::move(order);
    event_ = event;
    limit_ = limit;
    update();
}

void TimelineRows::setLimit(std::int64_t limit) {
    limit_ = limit;
    update();
}

// Rebuilds the shown rows from the start of the order. With 621 positions and a limit of 200 it
// takes 200; a negative limit gives none, and the cap at INT_MAX keeps row numbers within int.
// Without a library or an order the list becomes empty.
void TimelineRows::update() {
    std::vector<TimelineRow> shown;
    if (files_ && order_) {
        const auto count = std::min(
            order_->size(), static_cast<std::size_t>(std::clamp<std::int64_t>(limit_, 0, INT_MAX)));
        shown.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            shown.push_back({&(*files_)[(*order_)[i]], event_});
    }
    setRows(std::move(shown));
}

QString TimelineRows::pathAt(int row) const {
    const auto& shown = rows<TimelineRow>();
    if (row < 0 || row >= static_cast<int>(shown.size()))
        return {};
    return QString::fromStdString(shown[static_cast<std::size_t>(row)].file->path);
}

TimelineController::TimelineController(QObject* parent)
    : ScreenController(parent), rows_(this), page_(this) {
    page_.setPageSize(kPageSize);
    page_.setNoun(QStringLiteral("files"));
    // Paging only changes the limit; the order is kept and nothing is sorted again.
    connect(&page_, &PageWindow::windowChanged, this, [this] { rows_.setLimit(page_.limit()); });
}

QStringList TimelineController::eventNames() const {
    QStringList names;
    for (TimelineEvent event : kTimelineEvents)
        names.append(QString::fromLatin1(timelineEventName(event)));
    return names;
}

QString TimelineController::sourceNote() const {
    return timelineSourceNote(timelineEvent());
}

std::optional<TimelinePresentationKey> TimelineController::derivationKey() const {
    return task_ ? task_->key() : std::nullopt;
}

// Drops the old task and ordering before anything is followed or shown, so showRows() empties the
// list instead of leaving the previous model's rows. derive() then begins afresh, or for an empty
// library fills in the result at once. A null model leaves an empty list.
void TimelineController::modelSet(AppModel* model) {
    task_.reset();
    order_.reset();
    orderedFiles_.reset();
    presentedEvent_.reset();
    folders_ = model ? model->authorizedPaths() : std::vector<std::string>{};
    if (model) {
        follow(model, &AppModel::filesRevisionChanged, this, &TimelineController::derive);
        follow(foldersOf(model), &AppFolders::rootsChanged, this, &TimelineController::readFolders);
        followLibraryAvailability([this] { updateState(); });
        follow(model->plans(), &AppPlans::filesTrashed, this, &TimelineController::dropTrashed);
    }
    showRows();
    derive();
    updateState();
}

void TimelineController::setEvent(Event event) {
    // The enum arrives from QML as a number, so values outside the three events are ignored.
    if (event == event_ || event < Modified || event > Indexed)
        return;
    event_ = event;
    page_.reset();
    emit eventChanged();
    // presentedEvent_ still names the old event here, so the state moves to Loading before the new
    // ordering is asked for. The old rows stay in the model until the result replaces them.
    updateState();
    derive();
}

void TimelineController::readFolders() {
    std::vector<std::string> folders = model_ ? model_->authorizedPaths() : folders_;
    if (folders == folders_)
        return;
    folders_ = std::move(folders);
    // The rows go at once; the library as it stands now is ordered again right away, so the
    // screen does not wait for an unrelated change when the library itself stays the same.
    order_.reset();
    orderedFiles_.reset();
    presentedEvent_.reset();
    page_.reset();
    // Must precede derive(): with the library at the same revision and the same event, this count
    // is what makes the new key differ.
    ++resets_;
    showRows();
    updateState();
    derive();
}

void TimelineController::derive() {
    if (!model_) {
        if (task_)
            task_->cancel();
        return;
    }
    if (!task_)
        task_ = std::make_unique<KeyedTask<TimelinePresentationKey, TimelineRows::Order>>(
            services().executor, BackgroundExecutor::Priority::utility);
    // The worker and the completion both capture this pointer, so the positions are applied to the
    // very library they were computed from, even if the model has moved on.
    const SharedLibrary files = model_->files();
    const TimelineEvent event = timelineEvent();
    // An empty library needs no worker: the pending task is cancelled and the empty result applied
    // directly.
    if (files->empty()) {
        task_->cancel();
        orderedFiles_ = files;
        order_ = std::make_shared<const std::vector<std::uint32_t>>();
        presentedEvent_ = event;
        errorText_.clear();
        showRows();
        updateState();
        return;
    }
    // The work function captures copies and not `this`, so it never touches the controller's
    // members from the worker.
    const bool started = task_->start(
        TimelinePresentationKey{model_->filesRevision(), event, resets_},
        [files, event, ordering = ordering_](std::stop_token stop) {
            return std::make_shared<const std::vector<std::uint32_t>>(
                ordering(*files, event, stop));
        },
        [this, files, event](TimelineRows::Order order) {
            orderedFiles_ = files;
            order_ = std::move(order);
            presentedEvent_ = event;
            errorText_.clear();
            showRows();
            updateState();
        },
        [this](std::exception_ptr error) { fail(error); });
    if (started && !errorText_.isEmpty()) {
        // A new ordering is under way: the failure of the last one no longer stands.
        errorText_.clear();
        updateState();
    }
}

void TimelineController::fail(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        errorText_ = QString::fromUtf8(failure.what());
    } catch (...) {
    }
    if (errorText_.isEmpty())
        errorText_ = QStringLiteral("The timeline could not be put in order.");
    // The flag forces the signal: a second failure leaves the state at Failed, yet the text may
    // have changed.
    updateState(true);
}

void TimelineController::showRows() {
    const std::int64_t total = order_ ? static_cast<std::int64_t>(order_->size()) : 0;
    page_.setNoun(QString::fromLatin1(orderedFiles_ ? timelineCountNoun(*orderedFiles_) : "files"));
    page_.setTotal(total);
    // Rows carry the event they were ordered by, not the one just chosen, so their dates match
    // their order while a new ordering is pending.
    rows_.setContent(orderedFiles_, order_, presentedEvent_.value_or(timelineEvent()),
                     page_.limit());
}

// The files leave the order at once; the library without them is put in order again after.
void TimelineController::dropTrashed(const std::set<std::string>& paths) {
    if (!orderedFiles_ || !order_)
        return;
    // The order is shared and const, so a copy is edited. The library stays as it was, which keeps
    // the remaining positions valid: trashing file 0 turns 2, 0, 1 into 2, 1.
    std::vector<std::uint32_t> kept = *order_;
    std::erase_if(kept,
                  [&](std::uint32_t at) { return paths.contains((*orderedFiles_)[at].path); });
    if (kept.size() == order_->size())
        return;
    order_ = std::make_shared<const std::vector<std::uint32_t>>(std::move(kept));
    showRows();
    updateState();
}

void TimelineController::updateState(bool errorChanged) {
    // The tests run by precedence: an empty library hides a failure, and a failure hides an
    // earlier listing. Loading remains when no ordering is presented or it was made for another
    // event.
    State next = Loading;
    if (model_ && model_->files()->empty() && libraryUnavailable())
        next = Unavailable;
    else if (!model_ || model_->files()->empty())
        next = NoLibrary;
    else if (!errorText_.isEmpty())
        next = Failed;
    else if (presentedEvent_ == timelineEvent())
        next = Listing;
    if (next == state_ && !errorChanged)
        return;
    state_ = next;
    emit stateChanged();
}

} // namespace tamrel

#include "moc_TimelineController.cpp"
