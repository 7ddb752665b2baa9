/*
 * Moves the cleanup workspace from one set of root folders to another, whether the change comes
 * from library grants, a picked folder or removed access. switchScope raises generation_, cancels
 * running work and empties the scope at once; runTransition then waits for the cancelled tasks to
 * end before it installs the new roots. It compares its own generation with generation_ after the
 * waits, so only the latest switch takes effect. The settings file for a picked folder is written
 * or deleted before the new roots are installed.
 */
#include "common/AtomicFile.h"
#include "common/Paths.h"
#include "model/CleanupModel.h"
#include "model/CleanupModelShared.h"

#include <QPointer>
#include <algorithm>
#include <cerrno>
#include <system_error>
#include <unistd.h>

namespace tamrel {

void CleanupModel::updateLibraryAccess(const std::vector<FolderGrant>& grants) {
    if (heldClosed_)
        return;
    std::vector<std::string> roots = cleanupLibraryRoots(grants);
    // True when grants name a folder but yield no root; with no grants at all it is false, which
    // selects the other notice.
    const bool unreachable =
        roots.empty() &&
        std::ranges::any_of(grants, [](const FolderGrant& grant) { return !grant.path.empty(); });
    if (unreachable != libraryUnreachable_) {
        libraryUnreachable_ = unreachable;
        // Only an absent notice or one of these two texts is replaced, so a message about
        // something else stays on display.
        if (!rootPath_ && (!notice_ || *notice_ == cleanupText(workspaceText::kConnectComputer) ||
                           *notice_ == cleanupText(workspaceText::kLibraryUnreachable)))
            setNotice(cleanupText(unreachable ? workspaceText::kLibraryUnreachable
                                              : workspaceText::kConnectComputer));
        emit scopeChanged();
    }
    if (!receivedLibraryAccess_) {
        receivedLibraryAccess_ = true;
        libraryRoots_ = roots;
        // A first delivery without library roots keeps the existing non-library scope and only
        // asks for a refresh. Later deliveries switch only when the roots differ from the last
        // ones.
        if (roots.empty() && !usesLibraryAccess_ && !rootPaths_.empty()) {
            if (!automaticPaused_) {
                pendingAutomaticRefresh_ = true;
                scheduleAutomaticRefresh();
            }
            return;
        }
    } else {
        if (roots == libraryRoots_)
            return;
        libraryRoots_ = roots;
    }
    // A settings file that start-up could not restore (its journal refused, its text unreadable)
    // still names the user's location: an empty library does not erase it.
    const bool clearLegacy = !(roots.empty() && unrestoredSettings_);
    const bool shared = !roots.empty();
    switchScope(std::move(roots), shared, std::nullopt, clearLegacy);
}

void CleanupModel::switchScope(std::vector<std::string> roots, bool shared,
                               std::optional<std::string> customScope, bool clearLegacy) {
    const std::uint64_t generation = ++generation_;
    std::vector<std::optional<TaskHandle>> earlier = {transitionTask_, scanTask_, operationTask_,
                                                      trashTask_};
    // Moving out of an optional leaves it engaged with a moved-from string, so the reset below is
    // what empties it.
    std::optional<std::string> previousScope = std::move(scopedPath_);
    scopedPath_.reset();
    for (std::optional<TaskHandle>& task :
         std::vector{scanTask_, operationTask_, trashTask_, transitionTask_})
        if (task)
            task->cancel();
    if (automaticTask_) {
        automaticTask_->cancel();
        automaticTask_.reset();
    }
    pendingAutomaticRefresh_ = false;
    pendingChangeRefresh_ = false;
    automaticPaused_ = false;
    if (panelOpen_) {
        // The question the chooser asks is about the scope that goes: it closes, unanswered.
        panelOpen_ = false;
        // The flag and the number change before close() runs, so an answer delivered during or
        // after closing is ignored by the callback in chooseFolder.
        ++panelGeneration_;
        if (std::function<void()> close = std::exchange(closePanel_, nullptr))
            close();
    }
    setScope({}, false);
    if (usesLibraryAccess_ != shared) {
        usesLibraryAccess_ = shared;
        emit scopeChanged();
    }
    setActivity(isSwitchingAccess_, true);
    setReview(std::nullopt);
    clearPresentation();
    setReport(std::nullopt);
    TaskHandle handle;
    // Stored before the call because a QCoro task starts at once and may finish without
    // suspending; stored afterwards, it would put back a handle that runTransition had already
    // reset.
    transitionTask_ = handle;
    runTransition(generation, std::move(earlier), std::move(previousScope), std::move(roots),
                  std::move(customScope), clearLegacy, handle);
}

QCoro::Task<> CleanupModel::runTransition(std::uint64_t generation,
                                          std::vector<std::optional<TaskHandle>> earlierArgument,
                                          std::optional<std::string> previousArgument,
                                          std::vector<std::string> rootsArgument,
                                          std::optional<std::string> customArgument,
                                          bool clearLegacy, TaskHandle handle) {
    const std::vector<std::optional<TaskHandle>> earlier = std::move(earlierArgument);
    const std::optional<std::string> previousScope = std::move(previousArgument);
    std::vector<std::string> roots = std::move(rootsArgument);
    const std::optional<std::string> customScope = std::move(customArgument);
    FinishOnExit finish(handle);
    QPointer<CleanupModel> self(this);
    // Held locally so that access can still be released if the model is destroyed during the
    // waits.
    const std::shared_ptr<FolderAccess> access = folderAccess_;
    for (const std::optional<TaskHandle>& task : earlier) {
        if (!task)
            continue;
        auto ending = task->completion();
        co_await ending;
    }
    // The old folder is released only after the earlier tasks have ended, and even when a newer
    // switch has overtaken this one: switchScope already took the path out of scopedPath_, so no
    // later switch would release it.
    if (previousScope)
        access->stopAccessing(*previousScope);
    if (!self || generation_ != generation || handle.isCancelled()) {
        if (customScope)
            access->stopAccessing(*customScope);
        co_return;
    }
    // trashTask_ and isTrashing_ are left alone here, because confirmReview clears them itself
    // after rereading the history, even when the scope has changed.
    scanTask_.reset();
    operationTask_.reset();
    setActivity(isScanning_, false);
    setActivity(isPreparing_, false);
    if (clearLegacy) {
        // A missing file counts as deleted. Any other failure ends the switch with the empty scope
        // that switchScope set.
        if (::unlink(settingsPath().c_str()) != 0 && errno != ENOENT) {
            const std::error_code code(errno, std::generic_category());
            setActivity(isSwitchingAccess_, false);
            transitionTask_.reset();
            setErrorMessage(cleanupText(workspaceText::kReplaceFailed) +
                            QString::fromStdString(code.message()));
            co_return;
        }
        unrestoredSettings_ = false;
    }
    scopedPath_ = customScope;
    const bool available = !roots.empty();
    const bool empty = roots.empty();
    setScope(std::move(roots), available);
    setActivity(isSwitchingAccess_, false);
    transitionTask_.reset();
    // Puts the last start infinitely far back, so the new scope is not held to the time of a scan
    // of the old one.
    lastScanStarted_ = -std::numeric_limits<double>::infinity();
    setErrorMessage(std::nullopt);
    setNotice(empty ? std::optional<QString>(cleanupText(libraryUnreachable_
                                                             ? workspaceText::kLibraryUnreachable
                                                             : workspaceText::kConnectComputer))
                    : keptAsideNotice_);
    updateVolume();
    if (!automaticPaused_) {
        pendingAutomaticRefresh_ = true;
        scheduleAutomaticRefresh();
    }
}

void CleanupModel::scanMac() {
    if (isBusy())
        return;
    if (scopeAvailable_) {
        startScan();
    } else if (libraryRoots_.empty()) {
        if (onConnectComputer)
            onConnectComputer();
    } else {
        // The library has roots but the current scope is unavailable, so return to them; the final
        // argument also deletes the settings file.
        switchScope(libraryRoots_, true, std::nullopt, true);
    }
}

void CleanupModel::saveScope(const std::string& path) {
    const std::string bookmark = folderAccess_->makeBookmark(path);
    // Created with mode 0600 from the start: the temporary file never has wider permissions.
    writeFileAtomically(settingsPath(), encodeCleanupSettings(bookmark), 0600);
}

void CleanupModel::chooseFolder() {
    if (heldClosed_ || isBusy() || review_ || !folderPicker_ || panelOpen_)
        return;
    panelOpen_ = true;
    // Ties the callback to this panel. If switchScope closes panel 4, the number becomes 5 and a
    // late answer from panel 4 is dropped.
    const std::uint64_t panel = ++panelGeneration_;
    QPointer<CleanupModel> self(this);
    closePanel_ = folderPicker_->present(
        FolderPicker::Request{"Choose another cleanup location",
                              "Connected folders already update automatically. Choose another "
                              "location to inspect.",
                              "Connect this location", rootPath_.value_or(home_)},
        [self, panel](std::optional<std::vector<std::string>> chosen) {
            if (!self || !self->panelOpen_ || self->panelGeneration_ != panel)
                return;
            self->panelOpen_ = false;
            self->closePanel_ = nullptr;
            self->chooseFolderDone(std::move(chosen));
        });
}

QCoro::Task<> CleanupModel::chooseFolderDone(std::optional<std::vector<std::string>> chosen) {
    if (!chosen || chosen->empty()) {
        scheduleAutomaticRefresh();
        co_return;
    }
    // A link marked in the chooser makes the folder it points to the location.
    const std::string location = paths::resolveSymlinks(chosen->front());
    // A false result is passed on as no custom scope, so runTransition does not later release
    // access that was not acquired.
    const bool accessing = folderAccess_->startAccessing(location);
    try {
        saveScope(location);
    } catch (const std::exception& error) {
        if (accessing)
            folderAccess_->stopAccessing(location);
        setErrorMessage(cleanupText(workspaceText::kConnectFailed) +
                        fileWorkFailureText(error, directory_));
        co_return;
    }
    unrestoredSettings_ = false;
    // The final argument is false because the file runTransition would otherwise delete is the one
    // just saved.
    switchScope({location}, false, accessing ? std::optional<std::string>(location) : std::nullopt,
                false);
}

QCoro::Task<> CleanupModel::removeAccess() {
    if (heldClosed_ || isTrashing_)
        co_return;
    if (usesLibraryAccess_) {
        setNotice(cleanupText(workspaceText::kUsesLibrary));
        co_return;
    }
    if (::unlink(settingsPath().c_str()) != 0 && errno != ENOENT) {
        const std::error_code code(errno, std::generic_category());
        setErrorMessage(cleanupText(workspaceText::kRemoveFailed) +
                        QString::fromStdString(code.message()));
        co_return;
    }
    unrestoredSettings_ = false;
    QPointer<CleanupModel> self(this);
    switchScope({}, false, std::nullopt, false);
    // runTransition sets its own notice at the end, which would overwrite the one below, so wait
    // for it. An empty handle means it has already finished.
    if (transitionTask_) {
        const TaskHandle transition = *transitionTask_;
        auto ending = transition.completion();
        co_await ending;
    }
    if (self)
        setNotice(cleanupText(workspaceText::kRemoved));
}

} // namespace tamrel
