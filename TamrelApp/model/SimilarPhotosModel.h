#pragma once

#include "actions/SimilarPhotos.h"
#include "index/FileRecord.h"
#include "index/LibraryList.h"
#include "model/BackgroundExecutor.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace tamrel {

// One look-alike photo comparison at a time for the duplicates screen: the report of the last
// comparison that finished, a one-line status and the photos the user ticked for review. The
// comparison runs on a worker; its progress and outcome come back through the main event loop
// and are taken only while they belong to the current job, so a stopped or replaced comparison
// never shows anything. The model never changes a file.
class SimilarPhotosModel final : public QObject {
    Q_OBJECT

public:
    // Runs one comparison on the calling (worker) thread; must end soon after `stop` is
    // triggered, by returning or by throwing Cancelled. `progress` may be called from any thread.
    using Scanner = std::function<SimilarPhotoReport(
        const std::vector<FileRecord>& files, const std::vector<std::string>& roots,
        const SimilarPhotoProgressHandler& progress, std::stop_token stop)>;

    // The core scan with at most 1,200 photos, 50,000 comparisons and 30 MiB a photo.
    static Scanner defaultScanner();

    explicit SimilarPhotosModel(std::shared_ptr<BackgroundExecutor> executor,
                                Scanner scanner = defaultScanner(), QObject* parent = nullptr);
    // Stops a running comparison; nothing of it is published.
    ~SimilarPhotosModel() override;

    const std::optional<SimilarPhotoReport>& report() const { return report_; }
    bool isScanning() const { return isScanning_; }
    const QString& status() const { return status_; }
    const std::set<std::string>& selectedIDs() const { return selectedIDs_; }
    std::uint64_t generation() const { return generation_; }

    // Starts a comparison of the photos among `files` inside `roots`, replacing any running one.
    // The records are read on the worker; only images are handed to the scanner.
    void start(SharedLibrary files, std::vector<std::string> roots);
    // Stops the running comparison, if any: "Comparison stopped. Your files are unchanged."
    void cancel();

    // The group's files that are ticked, in the group's order.
    std::vector<FileRecord> selected(const SimilarPhotoGroup& group) const;
    // Ticks or unticks `path` in `group` of the current report; a tick that would leave no photo
    // of the group unticked is refused, as is a group or photo the report does not hold.
    void toggle(const std::string& path, const SimilarPhotoGroup& group);

    // What the duplicates screen resets after a library or folder change.
    void setReport(std::optional<SimilarPhotoReport> report);
    void setSelectedIDs(std::set<std::string> ids);
    void setStatus(const QString& status);

signals:
    void reportChanged();
    void isScanningChanged();
    void statusChanged();
    void selectedIDsChanged();

private:
    void setIsScanning(bool scanning);
    void updateProgress(const SimilarPhotoProgress& progress, std::uint64_t job);
    void finish(std::uint64_t job, std::optional<SimilarPhotoReport> report, bool cancelled);

    std::shared_ptr<BackgroundExecutor> executor_;
    Scanner scanner_;
    std::optional<SimilarPhotoReport> report_;
    bool isScanning_ = false;
    QString status_;
    std::set<std::string> selectedIDs_;
    std::shared_ptr<std::stop_source> running_;
    std::uint64_t generation_ = 0; // counts jobs; wraps around
};

} // namespace tamrel
