#pragma once

#include "index/IndexStore.h"
#include "model/AppModel.h"

namespace tamrel {

// The model's private state, for tests that must open a maintenance window or reach the store
// that the model owns.
class AppModelTestAccess {
public:
    static IndexStore* store(AppModel& model) { return model.store_.get(); }
    static bool hasActionService(AppModel& model) { return model.actionService_ != nullptr; }
    static FileActionService* actionService(AppModel& model) { return model.actionService_.get(); }
    // As when the journal could not be opened at start.
    static void dropActionService(AppModel& model) { model.actionService_.reset(); }
    static std::int64_t& maintenanceCount(AppModel& model) { return model.maintenanceCount_; }
    static void invalidateLibraryReads(AppModel& model) { model.invalidateLibraryReads(); }
    static std::int64_t nextSearchOffset(AppModel& model) { return model.nextSearchOffset_; }
    static std::uint64_t libraryReadRevision(AppModel& model) { return model.libraryReadRevision_; }
    static bool hasMonitor(AppModel& model) { return model.monitor_ != nullptr; }
    static std::uint64_t scanGeneration(AppModel& model) { return model.scanGeneration_; }
    static bool hasAutomaticRescan(AppModel& model) {
        return model.automaticRescanTask_.has_value();
    }
    static std::optional<ActionPlan>& proposedPlan(AppModel& model) {
        return model.plans_->proposedPlan_;
    }
    // Through the model's own setters, so observers hear of the change.
    static void propose(AppModel& model, std::optional<ActionPlan> plan) {
        model.plans_->setProposedPlan(std::move(plan));
    }
    static void setErrorMessage(AppModel& model, std::optional<QString> message) {
        model.setErrorMessage(std::move(message));
    }
    static void showIndexError(AppModel& model, const std::exception& error) {
        model.showIndexError(error);
    }
    static void setIsIndexing(AppModel& model, bool value) { model.setIsIndexing(value); }
    static void setIsPaused(AppModel& model, bool value) { model.setIsPaused(value); }
    static void setScanIssues(AppModel& model, std::vector<std::string> issues) {
        model.setScanIssues(std::move(issues));
    }
    static void setIsVaultOriginalReview(AppModel& model, bool value) {
        model.plans_->setIsVaultOriginalReview(value);
    }
    // The connected folders as a change of availability leaves them, the library untouched.
    static void setRoots(AppModel& model, std::vector<FolderGrant> roots) {
        model.setRoots(std::move(roots));
    }
    static const std::vector<std::string>& scopedPaths(AppModel& model) {
        return model.scopedPaths_;
    }
};

} // namespace tamrel
