/*
 * Runs a photo comparison on a background executor and keeps its report, status line and ticked
 * photos for the screen. Starting takes a job number, posts the scan and returns at once; progress
 * and outcome are posted back to the main thread with that number. Whatever arrives with an
 * outdated number is dropped, so cancelling only has to advance the counter and ask the scan to
 * stop. Ticks are checked against the current report, and the setters signal the changes to the
 * views.
 */
#include "model/SimilarPhotosModel.h"

#include "common/Cancelled.h"
#include "model/MainThread.h"

#include <QLocale>
#include <QPointer>
#include <algorithm>

namespace tamrel {

namespace {

const char* const kPreparingText = "Getting your photos ready…";
const char* const kStoppedText = "Comparison stopped. Your files are unchanged.";
const char* const kFailedText =
    "Couldn't compare these photos. Try again or choose a smaller folder.";
const char* const kMatchingText = "Finding photos that look alike…";

// Groups digits by the default locale: 1200 reads "1,200" in US English.
QString groupedCount(std::int64_t value) {
    return QLocale().toString(static_cast<qlonglong>(value));
}

} // namespace

// The byte limit is 30 × 1,048,576 = 31,457,280.
SimilarPhotosModel::Scanner SimilarPhotosModel::defaultScanner() {
    return [](const std::vector<FileRecord>& files, const std::vector<std::string>& roots,
              const SimilarPhotoProgressHandler& progress, std::stop_token stop) {
        SimilarPhotoOptions options;
        options.maximumImages = 1200;
        options.maximumComparisons = 50'000;
        options.maximumFileBytes = 31'457'280;
        return similarPhotos(files, roots, options, progress, std::move(stop));
    };
}

SimilarPhotosModel::SimilarPhotosModel(std::shared_ptr<BackgroundExecutor> executor,
                                       Scanner scanner, QObject* parent)
    : QObject(parent), executor_(std::move(executor)), scanner_(std::move(scanner)) {}

// The worker shares the stop source, so the request still reaches it after the model is gone.
SimilarPhotosModel::~SimilarPhotosModel() {
    if (running_)
        running_->request_stop();
}

void SimilarPhotosModel::start(SharedLibrary files, std::vector<std::string> roots) {
    // Must come before the job number is read: it advances the counter, which makes the previous
    // job's pending messages outdated. Its "stopped" status is replaced a few lines down.
    cancel();
    setReport(std::nullopt);
    setSelectedIDs({});
    setIsScanning(true);
    setStatus(QString::fromUtf8(kPreparingText));
    const std::uint64_t job = generation_;
    auto source = std::make_shared<std::stop_source>();
    running_ = source;
    // The worker holds the model only weakly: a model that went away publishes nothing.
    QPointer<SimilarPhotosModel> self(this);
    // The scanner, files and roots are captured by value, so the worker reads no member of the
    // model while the main thread changes it.
    executor_->post(
        [self, job, source, scanner = scanner_, files = std::move(files),
         roots = std::move(roots)] {
            const std::stop_token stop = source->get_token();
            std::optional<SimilarPhotoReport> report;
            bool cancelled = false;
            try {
                std::vector<FileRecord> photos;
                if (files)
                    for (const auto& record : *files)
                        if (record.kind == FileKind::image)
                            photos.push_back(record.toFileRecord());
                auto progress = [self, job](const SimilarPhotoProgress& step) {
                    // Posted, never awaited: the scan goes on while the window draws.
                    postToMainThread([self, job, step] {
                        if (self)
                            self->updateProgress(step, job);
                    });
                };
                report = scanner(photos, roots, progress, stop);
                // A scanner may answer a stop by returning normally. Its report may then be
                // partial, so it is dropped and the run counts as cancelled.
                if (stop.stop_requested()) {
                    report.reset();
                    cancelled = true;
                }
            } catch (const Cancelled&) {
                cancelled = true;
            } catch (...) {
            }
            // After any other exception the report is empty and `cancelled` is false, which
            // finish() shows as a failure. The weak pointer is tested inside the posted call, on
            // the main thread.
            postToMainThread([self, job, report = std::move(report), cancelled]() mutable {
                if (self)
                    self->finish(job, std::move(report), cancelled);
            });
        },
        BackgroundExecutor::Priority::utility);
}

void SimilarPhotosModel::finish(std::uint64_t job, std::optional<SimilarPhotoReport> report,
                                bool cancelled) {
    if (job != generation_)
        return;
    running_.reset();
    if (report) {
        // Read before the report is moved away on the next line.
        const int analyzed = report->analyzed;
        setReport(std::move(report));
        setIsScanning(false);
        setStatus(QStringLiteral("Compared %1 photos.").arg(groupedCount(analyzed)));
        return;
    }
    setIsScanning(false);
    setStatus(QString::fromUtf8(cancelled ? kStoppedText : kFailedText));
}

// The job number alone is not enough: it stays the same after finish(), so the scanning flag keeps
// late progress from overwriting the final status.
void SimilarPhotosModel::updateProgress(const SimilarPhotoProgress& progress, std::uint64_t job) {
    if (job != generation_ || !isScanning_)
        return;
    if (progress.phase == kReadingPhotosPhase)
        setStatus(QStringLiteral("Looking at photos · %1 of %2")
                      .arg(groupedCount(progress.completed), groupedCount(progress.total)));
    else
        setStatus(QString::fromUtf8(kMatchingText));
}

// The counter advances even when nothing runs. With job 3 running it becomes 4, and finish() for
// job 3 then returns without effect. An idle model keeps its status text.
void SimilarPhotosModel::cancel() {
    ++generation_;
    if (running_) {
        running_->request_stop();
        running_.reset();
    }
    if (isScanning_) {
        setStatus(QString::fromUtf8(kStoppedText));
        setIsScanning(false);
    }
}

std::vector<FileRecord> SimilarPhotosModel::selected(const SimilarPhotoGroup& group) const {
    std::vector<FileRecord> ticked;
    for (const auto& file : group.files)
        if (selectedIDs_.contains(file.path))
            ticked.push_back(file);
    return ticked;
}

void SimilarPhotosModel::toggle(const std::string& path, const SimilarPhotoGroup& group) {
    if (!report_)
        return;
    // The caller may hold a group from an earlier report, so id and files must both match before
    // the tick is considered.
    const auto held = std::find_if(
        report_->groups.begin(), report_->groups.end(), [&](const SimilarPhotoGroup& candidate) {
            return candidate.id() == group.id() && candidate.files == group.files;
        });
    if (held == report_->groups.end())
        return;
    const bool member = std::any_of(held->files.begin(), held->files.end(),
                                    [&](const FileRecord& file) { return file.path == path; });
    if (!member)
        return;
    std::set<std::string> next = selectedIDs_;
    // erase() returns 1 for a ticked photo, so unticking is not restricted. A new tick must leave
    // one photo over: in a group of three the second is accepted (1 + 1 < 3) and the third refused
    // (2 + 1 >= 3).
    if (next.erase(path) == 0) {
        if (selected(*held).size() + 1 >= held->files.size())
            return;
        next.insert(path);
    }
    setSelectedIDs(std::move(next));
}

// Signals on each call, without comparing; the setters below stay silent when the value is
// unchanged.
void SimilarPhotosModel::setReport(std::optional<SimilarPhotoReport> report) {
    report_ = std::move(report);
    emit reportChanged();
}

void SimilarPhotosModel::setSelectedIDs(std::set<std::string> ids) {
    if (ids == selectedIDs_)
        return;
    selectedIDs_ = std::move(ids);
    emit selectedIDsChanged();
}

void SimilarPhotosModel::setStatus(const QString& status) {
    if (status == status_)
        return;
    status_ = status;
    emit statusChanged();
}

void SimilarPhotosModel::setIsScanning(bool scanning) {
    if (scanning == isScanning_)
        return;
    isScanning_ = scanning;
    emit isScanningChanged();
}

} // namespace tamrel

#include "moc_SimilarPhotosModel.cpp"
