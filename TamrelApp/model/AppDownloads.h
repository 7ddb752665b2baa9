#pragma once

#include "model/BackgroundExecutor.h"
#include "model/DownloadGroups.h"

#include <QObject>
#include <cstdint>
#include <memory>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace tamrel {

class AppModel;

// The downloads of the published library, grouped by where they came from, and the newest of
// them for the tray. Nothing is computed until someone asks: the Downloads screen asks for the
// grouping, the tray menu for the newest downloads; from then on each new library is grouped
// again on a worker, and a run that a newer library overtook is stopped and never applied.
// A child of the application model; main thread only.
class AppDownloads final : public QObject {
    Q_OBJECT

public:
    AppDownloads(AppModel& model, std::shared_ptr<BackgroundExecutor> executor);
    ~AppDownloads() override;

    // The last published grouping; null until the first is ready.
    const std::shared_ptr<const DownloadGrouping>& grouping() const { return grouping_; }
    // Starts grouping the library, now and whenever a new one is published.
    void followGrouping();
    // Whether a grouping run for the current library is under way.
    bool isGrouping() const { return groupingRun_ != nullptr; }

    // The newest downloads in the available connected folders, newest first, with the library
    // they index.
    struct Latest {
        SharedLibrary library;
        LibraryIndices files;
    };
    const Latest& latest() const { return latest_; }
    bool isLoadingLatest() const { return latestRun_ != nullptr; }
    // Starts keeping `latest` current: at once, and whenever the library or the connected
    // folders change. The list empties while a new one is selected.
    void followLatest(std::int64_t limit);

signals:
    void groupingChanged();
    void latestChanged();

private:
    struct Run {
        std::stop_source stop;
    };
    void regroup();
    void reselectLatest();

    AppModel& model_;
    std::shared_ptr<BackgroundExecutor> executor_;
    std::shared_ptr<const DownloadGrouping> grouping_;
    std::shared_ptr<Run> groupingRun_;
    bool followsGrouping_ = false;
    Latest latest_;
    std::shared_ptr<Run> latestRun_;
    std::int64_t latestLimit_ = -1;
    // What the current newest-downloads list was selected for.
    std::uint64_t latestRevision_ = 0;
    std::vector<std::string> latestScopes_;
};

} // namespace tamrel
