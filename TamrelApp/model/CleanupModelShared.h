#pragma once

// What the cleanup workspace's source files share and nothing else includes.

#include "model/CleanupModel.h"
#include "model/CleanupWorkspaceRules.h"
#include "model/FileWorkFailureText.h"

#include <QString>
#include <exception>
#include <mutex>
#include <optional>

namespace tamrel {

namespace workspaceText = cleanup_workspace_text;

inline QString cleanupText(const char* sentence) {
    return QString::fromUtf8(sentence);
}

// Progress from the scan's thread: the latest value waits here, with at most one delivery queued
// to the main thread, so a busy main thread never piles up deliveries and the scan never waits.
// The last value that ended a folder is kept apart so it is always shown.
// The candidates found so far travel the same way: the scan builds a new list only when the
// main thread has taken the previous one and its pace allows, so a long scan sends a bounded
// number of lists however many candidates it meets.
struct CleanupModel::ProgressMailbox {
    std::mutex mutex;
    std::optional<CleanupProgress> latest;
    std::optional<CleanupProgress> finished;
    std::optional<CleanupPresentation> found;
    bool queued = false;
};

} // namespace tamrel
