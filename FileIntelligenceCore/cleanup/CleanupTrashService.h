#pragma once

#include "cleanup/CleanupCandidate.h"
#include "cleanup/CleanupClock.h"
#include "cleanup/CleanupContentSnapshot.h"
#include "cleanup/CleanupDiscoveryMetadata.h"
#include "cleanup/CleanupJournal.h"
#include "cleanup/CleanupMover.h"
#include "cleanup/CleanupPlan.h"
#include "cleanup/CleanupReceipt.h"

#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace tamrel {

// Moves a reviewed and confirmed selection of cleanup candidates to the Trash and keeps the
// journal `cleanup-actions.json` of every run. It holds at most one pending plan. Every public
// operation holds one mutex for its whole duration, so preparations, executions and history reads
// of one instance never overlap; it may be called from any thread.
class CleanupTrashService {
public:
    using MoveIntent = CleanupMoveIntent;
    using Mover = CleanupMover;
    // The discovery facts of one item, used when candidates are derived again.
    using MetadataSource = std::function<CleanupDiscoveryMetadata(const std::string& path)>;

    struct Options {
        Mover mover;                          // absent: the desktop's Trash
        CleanupJournal::Writer journalWriter; // absent: whole-file, fsync'ed writes
        CleanupClock clock;
        std::function<std::string()> newPlanId; // absent: random upper-case UUIDs
    };

    // Creates the journal's folder (0700) when missing and reads the journal. Throws when the
    // folder cannot be made or the journal cannot be read (CleanupActionError for a journal that
    // is a link, not a regular file or over its size limit); nothing is repaired or replaced.
    CleanupTrashService(const std::string& journalPath, MetadataSource metadata,
                        Options options = {});

    CleanupTrashService(const CleanupTrashService&) = delete;
    CleanupTrashService& operator=(const CleanupTrashService&) = delete;

    const std::string& journalPath() const { return journal_.path(); }

    // Every receipt, newest first.
    std::vector<CleanupReceipt> history() const;

    // Checks 1 to 200 selected candidates again against the disk under the rules that found them,
    // fingerprints each, and makes the result the one pending plan. Any earlier pending plan is
    // dropped first, even when this call fails. Throws CleanupActionError, the errors of identity
    // reads and fingerprints, or Cancelled; nothing on disk changes.
    CleanupPlan prepare(const std::vector<CleanupCandidate>& candidates,
                        const std::vector<std::string>& rootPaths, const std::string& home,
                        const std::vector<std::string>& excludedPaths, std::stop_token stop = {});
    CleanupPlan prepare(const std::vector<CleanupCandidate>& candidates, const std::string& root,
                        const std::string& home, const std::vector<std::string>& excludedPaths,
                        std::stop_token stop = {});

    // Moves the pending plan's items to the Trash after the user confirmed `confirmedPlanId`.
    // Before anything is written it throws when the plan is not exactly the pending one, the
    // folders changed, the plan was attempted before or is not younger than 900 seconds (by the
    // wall clock and by the monotonic clock), or an item changed. Then the receipt is saved before
    // the first move, each move before the item moves and again once it moved and was checked;
    // from then on a failure stops the run and is recorded in the returned receipt instead of
    // being thrown.
    CleanupReceipt execute(const CleanupPlan& plan, const std::string& confirmedPlanId,
                           const std::vector<std::string>& rootPaths, const std::string& home,
                           const std::vector<std::string>& excludedPaths,
                           std::stop_token stop = {});
    CleanupReceipt execute(const CleanupPlan& plan, const std::string& confirmedPlanId,
                           const std::string& root, const std::string& home,
                           const std::vector<std::string>& excludedPaths,
                           std::stop_token stop = {});

    // Preserves a full history so cleanup can go on: the journal moves aside to a dated file
    // beside it (mode 0600, never replacing a file) and an empty journal takes its place. Returns
    // the archive's path, or nothing when there was no journal file. Nothing is deleted.
    std::optional<std::string> archiveHistory();

    // The default mover: the desktop's Trash. The intent hears where the item goes and what its
    // info file will say before the Trash reserves the item's name there.
    static std::string moveToTrash(const std::string& path, const MoveIntent& intent);

    // Fingerprint of one regular file: its identity taken by path and the SHA-256 of exactly its
    // bytes, proven unchanged during the read. Throws CleanupActionError, CleanupScanError,
    // std::system_error or Cancelled.
    static CleanupContentSnapshot fileSnapshot(const std::string& path, std::stop_token stop = {});

private:
    // The pending plan with the monotonic time at which it was assembled.
    struct PendingPlan {
        CleanupPlan plan;
        double monotonicCreatedAt = 0;
    };

    // Throws unless `item` is still exactly the reviewed one.
    void validate(const CleanupPlannedItem& item, const std::vector<std::string>& roots,
                  const std::string& home, const std::vector<std::string>& excludedPaths,
                  std::stop_token stop) const;
    // Moves the items of the run `id` has begun in the journal; throws at the first failure,
    // leaving the receipt as far as it got.
    void moveItems(const std::string& id, const CleanupPlan& plan,
                   const std::vector<std::string>& roots, const std::string& home,
                   const std::vector<std::string>& excludedPaths, std::stop_token stop);

    // The callers' folders standardized, links resolved, without repeats, sorted.
    static std::vector<std::string> canonicalRoots(const std::vector<std::string>& rootPaths);
    // The longest root that holds `path` (links resolved), or nothing.
    static std::optional<std::string> containingRoot(const std::string& path,
                                                     const std::vector<std::string>& roots);

    mutable std::mutex mutex_;
    CleanupJournal journal_; // the receipts, oldest first, and the authority over the file
    Mover mover_;
    MetadataSource metadata_;
    CleanupClock clock_;
    std::function<std::string()> newPlanId_;
    std::optional<PendingPlan> reviewedPlan_;
};

} // namespace tamrel
