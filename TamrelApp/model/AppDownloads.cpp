/*
 * Keeps the grouped downloads and the newest downloads in step with the library, computing on the
 * executor and applying results on the main thread. Nothing is computed before followGrouping or
 * followLatest is called; after that the model's signals start new runs. Each run has its own Run
 * object, and groupingRun_ or latestRun_ names the current one, so a result whose run has been
 * replaced is dropped.
 */
#include "model/AppDownloads.h"

#include "common/Cancelled.h"
#include "model/AppModel.h"
#include "model/MainThread.h"

#include <QPointer>

namespace tamrel {

namespace {

// One text per connected folder, in order: its path, ":", and whether it is available.
std::vector<std::string> downloadScopes(const std::vector<FolderGrant>& roots) {
    // reselectLatest compares these texts, so a folder going from /a:true to /a:false brings a new
    // selection even if the library is unchanged.
    std::vector<std::string> scopes;
    scopes.reserve(roots.size());
    for (const FolderGrant& root : roots)
        scopes.push_back(root.path + (root.available ? ":true" : ":false"));
    return scopes;
}

} // namespace

AppDownloads::AppDownloads(AppModel& model, std::shared_ptr<BackgroundExecutor> executor)
    : QObject(&model), model_(model), executor_(std::move(executor)) {
    connect(&model_, &AppModel::filesRevisionChanged, this, [this] {
        if (followsGrouping_)
            regroup();
        // The limit starts at -1, which marks that nobody has asked for the newest downloads yet.
        if (latestLimit_ >= 0)
            reselectLatest();
    });
    connect(model_.folders(), &AppFolders::rootsChanged, this, [this] {
        if (latestLimit_ >= 0)
            reselectLatest();
    });
}

AppDownloads::~AppDownloads() {
    // The worker holds the Run through its own shared pointer, so it can still read the stop token
    // after this object is gone.
    if (groupingRun_)
        groupingRun_->stop.request_stop();
    if (latestRun_)
        latestRun_->stop.request_stop();
}

void AppDownloads::followGrouping() {
    if (followsGrouping_)
        return;
    followsGrouping_ = true;
    regroup();
}

void AppDownloads::regroup() {
    if (groupingRun_)
        groupingRun_->stop.request_stop();
    auto run = std::make_shared<Run>();
    groupingRun_ = run;
    SharedLibrary library = model_.files();
    if (!library)
        library = std::make_shared<const LibraryList>();
    QPointer<AppDownloads> self(this);
    executor_->post(
        [self, run, library] {
            std::shared_ptr<DownloadGrouping> grouping;
            try {
                const std::stop_token stop = run->stop.get_token();
                auto result = std::make_shared<DownloadGrouping>();
                result->library = library;
                result->groups = downloads::makeGroups(*library, stop);
                result->all = downloads::allDownloads(*library, result->groups, stop);
                grouping = std::move(result);
            } catch (const Cancelled&) {
                // Only a newer run or the destructor requests a stop, so there is no state to put
                // back.
                return;
            }
            postToMainThread([self, run, grouping = std::move(grouping)]() mutable {
                // Asked again on the main thread, because a newer run may have started while this
                // result waited its turn.
                if (!self || self->groupingRun_ != run || run->stop.stop_requested())
                    return;
                // Cleared before the signal, so isGrouping already answers false in the slots.
                self->groupingRun_.reset();
                self->grouping_ = std::move(grouping);
                emit self->groupingChanged();
            });
        },
        BackgroundExecutor::Priority::utility);
}

void AppDownloads::followLatest(std::int64_t limit) {
    if (limit == latestLimit_)
        return;
    latestLimit_ = limit;
    latestScopes_.clear();
    latestRevision_ = 0;
    reselectLatest();
}

void AppDownloads::reselectLatest() {
    std::vector<std::string> scopes = downloadScopes(model_.folders()->roots());
    const std::uint64_t revision = model_.filesRevision();
    // The same library and folders: the list in hand (or in the making) still holds.
    if ((latest_.library || latestRun_) && revision == latestRevision_ && scopes == latestScopes_)
        return;
    latestRevision_ = revision;
    latestScopes_ = std::move(scopes);
    if (latestRun_)
        latestRun_->stop.request_stop();
    auto run = std::make_shared<Run>();
    latestRun_ = run;
    // latestRun_ is set by now, so slots find an empty list that counts as loading.
    latest_ = {};
    emit latestChanged();

    SharedLibrary library = model_.files();
    if (!library)
        library = std::make_shared<const LibraryList>();
    std::set<std::string> approved;
    for (const FolderGrant& root : model_.folders()->roots())
        if (root.available)
            approved.insert(root.path);
    QPointer<AppDownloads> self(this);
    executor_->post(
        [self, run, library, approved = std::move(approved), limit = latestLimit_] {
            LibraryIndices files;
            try {
                files = downloads::latest(*library, approved, limit, run->stop.get_token());
            } catch (const Cancelled&) {
                return;
            }
            postToMainThread([self, run, library, files = std::move(files)]() mutable {
                if (!self || self->latestRun_ != run || run->stop.stop_requested())
                    return;
                self->latestRun_.reset();
                // The indices mean something only for the library they were selected from, so the
                // two are stored together.
                self->latest_ = {std::move(library), std::move(files)};
                emit self->latestChanged();
            });
        },
        BackgroundExecutor::Priority::utility);
}

} // namespace tamrel
