#include "screens/timeline/TimelineController.h"

#include "index/FileKind.h"
#include "model/AppModel.h"

namespace tamrel {

TimelineRows::TimelineRows(QObject* parent) : LimitedListModel(parent) {}

QHash<int, QByteArray> TimelineRows::roleNames() const {
    return {{PathRole, "path"},       {NameRole, "name"},
            {SizeRole, "size"},       {ModifiedAtRole, "modifiedAt"},
            {SymbolRole, "symbol"},   {SubtitleRole, "subtitle"},
            {DayTextRole, "dayText"}, {TimeTextRole, "timeText"}};
}

QVariant TimelineRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const LibraryRecord& record = (*files_)[(*order_)[static_cast<std::size_t>(index.row())]];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return QString::fromStdString(record.name);
    case PathRole:
        return QString::fromStdString(record.path);
    case SizeRole:
        return static_cast<double>(record.size);
    case ModifiedAtRole:
        return record.modifiedAt;
    case SymbolRole:
        return QString::fromUtf8(symbol(record.kind).data(),
                                 static_cast<qsizetype>(symbol(record.kind).size()));
    case SubtitleRole:
        return timelineSubtitle(event_);
    case DayTextRole:
        return timelineDayText(timelineDate(record, event_));
    case TimeTextRole:
        return timelineTimeText(timelineDate(record, event_));
    default:
        return {};
    }
}

void TimelineRows::setContent(SharedLibrary files, Order order, TimelineEvent event,
                              std::int64_t limit) {
    resetContent(limit, [&] {
        files_ = std::move(files);
        order_ = std::move(order);
        event_ = event;
    });
}

QString TimelineRows::pathAt(int row) const {
    if (row < 0 || row >= rowCount())
        return {};
    return QString::fromStdString((*files_)[(*order_)[static_cast<std::size_t>(row)]].path);
}

TimelineController::TimelineController(QObject* parent)
    : ScreenController(parent), rows_(this), page_(this) {
    page_.setPageSize(kPageSize);
    page_.setNoun(QStringLiteral("files"));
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
    }
    showRows();
    derive();
    updateState();
}

void TimelineController::setEvent(Event event) {
    if (event == event_ || event < Modified || event > Indexed)
        return;
    event_ = event;
    page_.reset();
    emit eventChanged();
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
    const SharedLibrary files = model_->files();
    const TimelineEvent event = timelineEvent();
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
    updateState(true);
}

void TimelineController::showRows() {
    const std::int64_t total = order_ ? static_cast<std::int64_t>(order_->size()) : 0;
    page_.setNoun(QString::fromLatin1(orderedFiles_ ? timelineCountNoun(*orderedFiles_) : "files"));
    page_.setTotal(total);
    rows_.setContent(orderedFiles_, order_, presentedEvent_.value_or(timelineEvent()),
                     page_.limit());
}

void TimelineController::updateState(bool errorChanged) {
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
