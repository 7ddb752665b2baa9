/*
 * Runs the evidence search of a screen: a submitted question becomes a background count of the
 * files with text and then a lookup of passages, whose rows replace those on screen. Submitting,
 * setting a model and a new files revision all lead to startRun, which stops the run in flight and
 * starts the coroutine run with a key and a stop source of its own. The run ends in apply only
 * while its key is still the current one, so a late answer cannot overwrite a newer one. What the
 * page shows is derived in state() from the submitted text, the citations, the error and the
 * searching flag.
 */
#include "screens/evidence/EvidenceController.h"

#include "model/AppModel.h"
#include "model/AppPlans.h"
#include "model/Background.h"
#include "views/FileDetailsTexts.h"

namespace tamrel {

namespace {

// The identity uses the stored excerpt, not the plain text shown, so two different passages of one
// file remain separate rows.
RowTable<EvidenceRow> evidenceRowTable() {
    using Row = const EvidenceRow&;
    return {
        .roles = {{EvidenceRows::PathRole, "path",
                   [](Row r) { return QVariant(QString::fromStdString(r.file.path)); }},
                  {EvidenceRows::NameRole, "name",
                   [](Row r) { return QVariant(QString::fromStdString(r.file.name)); }},
                  // Shown and spoken as plain text: a PDF's passage may hold its page breaks.
                  {EvidenceRows::ExcerptRole, "excerpt",
                   [](Row r) {
                       return QVariant(
                           fileDetailsTexts::plainPassage(QString::fromStdString(r.excerpt)));
                   }},
                  {EvidenceRows::StatusRole, "contentStatus",
                   [](Row r) {
                       return QVariant(QString::fromStdString(r.file.contentStatus.str()));
                   }}},
        .displayRole = EvidenceRows::NameRole,
        .identity = [](Row r) { return QString::fromStdString(r.file.path + ":" + r.excerpt); }};
}

} // namespace

EvidenceRows::EvidenceRows(QObject* parent) : RowListModel(evidenceRowTable(), parent) {}

EvidenceController::EvidenceController(QObject* parent)
    : ScreenController(parent), citations_(this) {}

// The coroutine shares ownership of the stop source, so its token stays valid after the controller
// is gone and the run can see the request.
EvidenceController::~EvidenceController() {
    if (stop_)
        stop_->request_stop();
}

// The order of the tests matters: no submitted question comes before everything else, and a search
// under way hides an earlier error. Citations already on screen keep an unreadable library from
// being reported as Unavailable.
EvidenceController::State EvidenceController::state() const {
    if (submitted_.isEmpty())
        return Suggestion;
    // A library that cannot be read has nothing to search: no run is shown as under way.
    if (citations_.citations().empty() && libraryUnavailable())
        return Unavailable;
    if (isSearching_)
        return Searching;
    if (!errorText_.isEmpty())
        return Failed;
    if (citations_.citations().empty())
        return libraryUnavailable() ? Unavailable : NoEvidence;
    return Results;
}

void EvidenceController::setQuestion(const QString& question) {
    if (question == question_)
        return;
    question_ = question;
    emit questionChanged();
}

void EvidenceController::modelSet(AppModel* model) {
    if (model) {
        follow(model, &AppModel::filesRevisionChanged, this, &EvidenceController::startRun);
        follow(model, &AppModel::selectedFileChanged, this, &EvidenceController::readSelection);
        follow(model->plans(), &AppPlans::filesTrashed, this, &EvidenceController::dropTrashed);
        followLibraryAvailability([this] { emit stateChanged(); });
    }
    // Also reached with a null model, where it turns inspecting off.
    readSelection();
    startRun();
}

void EvidenceController::findEvidence() {
    submitted_ = submittedQuestion(question_);
    citations_.update({});
    errorText_.clear();
    isSearching_ = !submitted_.isEmpty();
    // Makes the key differ even when the same question is submitted twice over an unchanged
    // library, so the earlier run's answer is refused.
    ++generation_;
    emit stateChanged();
    startRun();
}

void EvidenceController::readSelection() {
    const bool inspecting = model_ && model_->selectedFile().has_value();
    if (inspecting == inspecting_)
        return;
    inspecting_ = inspecting;
    emit inspectingChanged();
}

// The passages of the files go at once, before the question is asked again of the library.
void EvidenceController::dropTrashed(const std::set<std::string>& paths) {
    std::vector<EvidenceRow> kept = citations_.citations();
    std::erase_if(kept, [&](const EvidenceRow& row) { return paths.contains(row.file.path); });
    // Nothing cited was trashed, so the rows are left alone and no signal is sent.
    if (kept.size() == citations_.citations().size())
        return;
    citations_.update(std::move(kept));
    emit stateChanged();
}

void EvidenceController::inspect(int row) {
    const auto& shown = citations_.citations();
    // The row comes from the page and may be out of range by the time it arrives.
    if (!model_ || row < 0 || row >= static_cast<int>(shown.size()))
        return;
    model_->setSelectedFile(shown[static_cast<std::size_t>(row)].file);
}

void EvidenceController::reviewLibrary() {
    if (model_)
        model_->setSection(AppSection::files);
}

// Compared when a run starts and again before it applies: a run started at revision 4 is dropped
// if the library has since reached 5.
EvidenceRequestKey EvidenceController::currentKey() const {
    return {submitted_.toStdString(), model_ ? model_->filesRevision() : 0, generation_};
}

void EvidenceController::startRun() {
    // A new question or a new library: the run in flight is of no use any more.
    if (stop_)
        stop_->request_stop();
    stop_.reset();
    if (!model_)
        return;
    // Evidence on screen stays while its question is asked of a new library: the keyboard and a
    // reader stay on the passage they were on, and the answer replaces it as the edit it is.
    const bool showing = !isSearching_ && errorText_.isEmpty() && !citations_.citations().empty();
    // An empty question never counts as searching, yet its run still starts below to refresh the
    // count.
    const bool searching = !submitted_.isEmpty() && !showing;
    if (searching != isSearching_) {
        isSearching_ = searching;
        emit stateChanged();
    }
    // A fresh source for each run, because a stop request cannot be taken back.
    stop_ = std::make_shared<std::stop_source>();
    ++runsStarted_;
    run(this, currentKey(), model_->files(), stop_);
}

QCoro::Task<> EvidenceController::run(QPointer<EvidenceController> selfArgument,
                                      EvidenceRequestKey keyArgument, SharedLibrary filesArgument,
                                      std::shared_ptr<std::stop_source> stopArgument) {
    // A weak pointer, since the controller may be destroyed while the run is suspended; it is
    // tested again after each wait before being used.
    const QPointer<EvidenceController> self = selfArgument;
    const EvidenceRequestKey key = keyArgument;
    const SharedLibrary files = filesArgument;
    const std::shared_ptr<std::stop_source> source = stopArgument;
    const std::stop_token stop = source->get_token();
    const std::shared_ptr<BackgroundExecutor> executor = self->services().executor;

    std::int64_t count = 0;
    try {
        // The lambda holds its own copies of the library handle and the token, so the background
        // work does not touch the controller.
        auto counting = onBackground(*executor, BackgroundExecutor::Priority::userInitiated,
                                     [files, stop] { return countFilesWithText(*files, stop); });
        count = co_await counting;
    } catch (const Cancelled&) {
        co_return;
    }
    if (!self || stop.stop_requested() || !self->model_)
        co_return;

    std::vector<EvidenceRow> rows;
    QString error;
    // With an empty question only the count is wanted, and apply receives no rows.
    if (!key.query.empty()) {
        std::vector<EvidenceCitation> found;
        try {
            auto finding = self->model_->findEvidence(QString::fromStdString(key.query), stop);
            found = co_await finding;
        } catch (const Cancelled&) {
            co_return;
        } catch (const std::exception& failure) {
            // The index could not be read: that is said, never passed off as finding nothing.
            error = QString::fromUtf8(failure.what());
            // state() takes an empty error text to mean no failure, so a failure without a message
            // needs words or it would read as NoEvidence.
            if (error.isEmpty())
                error = QStringLiteral("The index could not be read.");
        }
        rows.reserve(found.size());
        for (EvidenceCitation& citation : found)
            rows.push_back({LibraryRecord::from(citation.file), std::move(citation.excerpt)});
    }
    // Applied only by the run of the request still on screen.
    if (!self || stop.stop_requested() || self->currentKey() != key)
        co_return;
    self->apply(count, std::move(rows), std::move(error));
}

void EvidenceController::apply(std::int64_t count, std::vector<EvidenceRow> citations,
                               QString error) {
    // This run is over, so there is nothing left for a later startRun or the destructor to stop.
    stop_.reset();
    if (count != indexedTextCount_) {
        indexedTextCount_ = count;
        emit countChanged();
    }
    citations_.update(std::move(citations));
    errorText_ = std::move(error);
    // Rows, error and flag are all set before the one signal, so a reader of state() doesn't meet
    // a half-applied answer.
    isSearching_ = false;
    emit stateChanged();
}

} // namespace tamrel

#include "moc_EvidenceController.cpp"
