/*
 * Moves reviewed cleanup candidates to the Trash in two steps and keeps a journal of what
 * happened. prepare derives each selected item anew from the disk, fingerprints it and remembers
 * the plan in reviewedPlan_; execute accepts exactly that plan, validates its items again and
 * moves them one by one. For an item the order is intent, move, check, record, so a run that stops
 * midway leaves a receipt showing how far it came. prepare, execute, history and archiveHistory
 * hold mutex_ throughout, so a plan cannot be replaced while it is being carried out.
 */
#include "cleanup/CleanupTrashService.h"

#include "cleanup/CleanupActionError.h"
#include "cleanup/CleanupApplicationBundle.h"
#include "cleanup/CleanupPolicy.h"
#include "cleanup/FileContentSnapshot.h"
#include "common/Cancelled.h"
#include "common/Json.h"
#include "common/Paths.h"
#include "common/SystemError.h"
#include "platform/Trash.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <unordered_set>

namespace tamrel {

namespace {

// Compared with the selection as given, before duplicates are dropped: 200 entries pass and 201
// are refused, even if some repeat.
constexpr std::size_t kMaximumSelection = 200;
// In seconds, applied to both the wall clock and the monotonic clock.
constexpr double kPlanLifetime = 900;

// Decides throughout whether an item is fingerprinted as an application or as a single file.
bool isApplication(CleanupCategory category) {
    return category == CleanupCategory::unusedApps;
}

// A plan is young enough only when 0 <= age < lifetime; NaN fails too.
bool withinLifetime(double age) {
    // 899.9 passes, 900 does not, and -1, as after a clock was set back, does not either.
    return age >= 0 && age < kPlanLifetime;
}

// The count is that of the planned items, so a path selected twice is announced once.
std::string planTitle(std::size_t count) {
    return "Move " + std::to_string(count) + (count == 1 ? " item" : " items") + " to Trash";
}

// UUIDs compare by value, so a confirmation in lower case still names the same plan.
bool sameIdentifier(const std::string& a, const std::string& b) {
    // If either text is not a UUID there is no canonical form to compare, and the two must match
    // character for character.
    auto canonicalA = canonicalUuid(a);
    auto canonicalB = canonicalUuid(b);
    return canonicalA && canonicalB ? *canonicalA == *canonicalB : a == b;
}

std::vector<std::string> withJournalFolder(const std::string& folder,
                                           const std::vector<std::string>& excludedPaths) {
    // The journal's own folder joins the exclusions given by the caller, so the policy checks are
    // told to keep it out of a plan.
    std::vector<std::string> exclusions{folder};
    exclusions.insert(exclusions.end(), excludedPaths.begin(), excludedPaths.end());
    return exclusions;
}

} // namespace

CleanupTrashService::CleanupTrashService(const std::string& journalPath, MetadataSource metadata,
                                         Options options)
    : journal_(journalPath, std::move(options.journalWriter)), mover_(std::move(options.mover)),
      metadata_(std::move(metadata)), clock_(std::move(options.clock)),
      newPlanId_(std::move(options.newPlanId)) {
    // Options left empty get the real mover, metadata reader, identifier source and clocks, so the
    // rest of the class calls them without testing.
    if (!mover_)
        mover_ = &CleanupTrashService::moveToTrash;
    if (!metadata_)
        metadata_ = &CleanupDiscoveryMetadata::read;
    if (!newPlanId_)
        newPlanId_ = newUuid;
    // The two clocks are filled in separately; a caller may replace one and keep the other.
    if (!clock_.now)
        clock_.now = currentDate;
    if (!clock_.monotonic)
        clock_.monotonic = monotonicSeconds;
    // The folder is made before the journal in it is loaded, and loading needs clock_.now, which
    // is why the defaults are set first.
    journal_.createFolder();
    journal_.load(clock_.now());
}

std::vector<CleanupReceipt> CleanupTrashService::history() const {
    std::lock_guard lock(mutex_);
    // Copied in reverse of the journal's order while the lock is held, so the caller's list is not
    // touched by later runs.
    const std::vector<CleanupReceipt>& receipts = journal_.receipts();
    return {receipts.rbegin(), receipts.rend()};
}

CleanupPlan CleanupTrashService::prepare(const std::vector<CleanupCandidate>& candidates,
                                         const std::string& root, const std::string& home,
                                         const std::vector<std::string>& excludedPaths,
                                         std::stop_token stop) {
    // Forwards without taking mutex_; the overload for several roots locks it.
    return prepare(candidates, std::vector<std::string>{root}, home, excludedPaths, stop);
}

CleanupPlan CleanupTrashService::prepare(const std::vector<CleanupCandidate>& candidates,
                                         const std::vector<std::string>& rootPaths,
                                         const std::string& home,
                                         const std::vector<std::string>& excludedPaths,
                                         std::stop_token stop) {
    std::lock_guard lock(mutex_);
    // A plan shown earlier can no longer be executed, whatever happens below.
    reviewedPlan_.reset();
    throwIfCancelled(stop);
    if (candidates.empty() || candidates.size() > kMaximumSelection)
        throw CleanupActionError::invalid(cleanup_text::selectionSize);

    // Resolved, sorted and free of duplicates, which lets execute compare its own list with the
    // plan's by plain equality.
    const std::vector<std::string> roots = canonicalRoots(rootPaths);
    const std::vector<std::string> exclusions = withJournalFolder(journal_.folder(), excludedPaths);

    std::unordered_set<std::string> seen;
    std::vector<CleanupPlannedItem> items;
    for (const CleanupCandidate& selected : candidates) {
        // A path selected twice is planned once, using the first entry. Planning it twice would
        // make the second move fail on a missing file.
        if (!seen.insert(selected.path).second)
            continue;
        throwIfCancelled(stop);
        // One candidate meant for review only refuses the whole selection, with its own reason as
        // the message.
        if (selected.reviewOnlyReason)
            throw CleanupActionError::invalid(*selected.reviewOnlyReason);
        const auto noLongerEligible = [&] {
            return CleanupActionError::invalid(cleanup_text::noLongerEligibleScanAgain +
                                               selected.path);
        };
        auto root = containingRoot(selected.path, roots);
        if (!root)
            throw noLongerEligible();

        // The candidate is worked out again from the disk; what the caller passed serves only for
        // comparison. A stale or altered selection therefore cannot bring its own size, category
        // or identity into the plan.
        auto derived = CleanupPolicy::candidate(selected.path, *root, home, exclusions,
                                                clock_.now(), metadata_(selected.path), stop);
        // Size is compared as well, unlike in validate: the user chose by the size shown, so a
        // different one calls for a new scan.
        if (!derived || derived->reviewOnlyReason || derived->category != selected.category ||
            derived->identity != selected.identity || derived->size != selected.size ||
            derived->path != selected.path)
            throw noLongerEligible();

        CleanupContentSnapshot snapshot =
            isApplication(derived->category)
                ? CleanupApplicationBundle::snapshot(selected.path, stop)
                : fileSnapshot(selected.path, stop);
        // Reading the contents takes time. A file replaced between the derivation above and the
        // fingerprint shows up here as a different identity.
        if (snapshot.identity != derived->identity)
            throw CleanupActionError::invalid(cleanup_text::changedWhilePreparing + selected.path);
        // The plan takes its values from the derived candidate, together with the fingerprint that
        // later checks compare against.
        items.push_back(
            {derived->path, derived->name, derived->size, derived->category, std::move(snapshot)});
    }

    // canonicalRoots has refused an empty list, so front() exists. rootPath holds the first root
    // in sorted order, and rootPaths holds the full list.
    CleanupPlan plan{.id = newPlanId_(),
                     .title = planTitle(items.size()),
                     .items = std::move(items),
                     .createdAt = clock_.now(),
                     .rootPath = roots.front(),
                     .explanation = cleanup_text::planExplanation,
                     .rootPaths = roots};
    const double monotonicCreatedAt = clock_.monotonic();
    throwIfCancelled(stop);
    // Stored only after the last cancellation check, so a cancelled preparation leaves no plan to
    // execute. The caller gets a copy, and execute compares that copy with this one.
    reviewedPlan_ = PendingPlan{plan, monotonicCreatedAt};
    return plan;
}

CleanupReceipt CleanupTrashService::execute(const CleanupPlan& plan,
                                            const std::string& confirmedPlanId,
                                            const std::string& root, const std::string& home,
                                            const std::vector<std::string>& excludedPaths,
                                            std::stop_token stop) {
    return execute(plan, confirmedPlanId, std::vector<std::string>{root}, home, excludedPaths,
                   stop);
}

CleanupReceipt
CleanupTrashService::execute(const CleanupPlan& plan, const std::string& confirmedPlanId,
                             const std::vector<std::string>& rootPaths, const std::string& home,
                             const std::vector<std::string>& excludedPaths, std::stop_token stop) {
    std::lock_guard lock(mutex_);

    // Gates: each refusal is thrown and changes nothing.
    throwIfCancelled(stop);
    // The confirmation must name the plan, a prepared plan must be waiting, and the two must be
    // equal in content. A plan with the right identifier but an item added or changed is refused.
    // The test for a waiting plan comes before it is read.
    if (!sameIdentifier(plan.id, confirmedPlanId) || !reviewedPlan_ || reviewedPlan_->plan != plan)
        throw CleanupActionError::invalid(cleanup_text::confirmExactPlan);
    const std::vector<std::string> roots = canonicalRoots(rootPaths);
    // A plan without a list of roots is compared as if its list held just rootPath. Both sides are
    // in canonical order, so the order in which the caller names the folders does not matter.
    if (roots != plan.rootPaths.value_or(std::vector<std::string>{plan.rootPath}))
        throw CleanupActionError::invalid(cleanup_text::rootsChanged);
    // An identifier with a receipt in the journal has had its run, even if that run stopped early.
    if (std::ranges::any_of(journal_.receipts(), [&](const CleanupReceipt& receipt) {
            return sameIdentifier(receipt.id, plan.id);
        }))
        throw CleanupActionError::invalid(cleanup_text::alreadyAttempted);
    // The wall clock can be set back; the monotonic clock cannot, so both must agree the plan is
    // still fresh.
    if (!withinLifetime(clock_.now() - plan.createdAt) ||
        !withinLifetime(clock_.monotonic() - reviewedPlan_->monotonicCreatedAt))
        throw CleanupActionError::invalid(cleanup_text::reviewExpired);
    const std::vector<std::string> exclusions = withJournalFolder(journal_.folder(), excludedPaths);
    // The whole plan is checked before the receipt is begun, so one changed item refuses
    // everything while nothing has moved yet.
    for (const CleanupPlannedItem& item : plan.items)
        validate(item, roots, home, exclusions, stop);
    throwIfCancelled(stop);

    // Write-ahead: the receipt is on disk before the first move.
    const std::string& id = plan.id;
    // The room needed is estimated from the paths to be written: two items with paths of 20 and 30
    // bytes under one root of 10 bytes ask for 2 items and 60 bytes. A refusal comes before begin,
    // so there is no receipt to give up.
    try {
        std::size_t pathBytes = 0;
        for (const CleanupPlannedItem& item : plan.items)
            pathBytes += item.sourcePath.size();
        for (const std::string& root : roots)
            pathBytes += root.size();
        journal_.requireRoom(plan.items.size(), pathBytes);
    } catch (const std::exception& error) {
        throw CleanupActionError::invalid(cleanup_text::historyNotSaved +
                                          std::string(error.what()));
    }
    try {
        // Begun with no entries and no error; the entries arrive one at a time as items are moved.
        journal_.begin(CleanupReceipt{.id = id,
                                      .title = plan.title,
                                      .date = clock_.now(),
                                      .rootPath = plan.rootPath,
                                      .entries = {},
                                      .error = std::nullopt,
                                      .undone = false,
                                      .rootPaths = roots},
                       plan.items.size());
    } catch (const std::exception& error) {
        // The run is given up before the refusal is thrown. No item has been moved, and
        // reviewedPlan_ is still set at this point.
        journal_.abandon(id);
        // The journal is Tamrel's data: a disk without room for it is said in words.
        throw CleanupActionError::invalid(
            cleanup_text::historyNotSaved +
            std::string(isDiskFull(error) ? cleanup_text::dataDiskFull : error.what()));
    }
    // From here on the plan is spent. A run that fails at its first item needs a new preparation,
    // because the state of the disk may have changed.
    reviewedPlan_.reset();

    std::optional<std::string> reason;
    std::optional<CleanupStop> stopped;
    // Failures after this point are written to the receipt instead of being thrown, since items
    // may already be in the Trash and the caller has to learn which.
    try {
        moveItems(id, plan, roots, home, exclusions, stop);
    } catch (const Cancelled&) {
        reason = cleanup_text::cancelled;
        stopped = CleanupStop{.reason = *reason};
    } catch (const SystemError& error) {
        // A full disk or an exhausted quota gets the journal's wording only when the failing path
        // lies in the journal's folder; the same error while moving a file keeps its system text.
        const int number = error.code().value();
        if ((number == ENOSPC || number == EDQUOT) &&
            paths::isInside(error.context(), journal_.folder())) {
            // The journal's own disk is Tamrel's data, whatever file of it was being written.
            reason = cleanup_text::dataDiskFull;
            stopped = CleanupStop{.reason = *reason, .errorNumber = number};
        } else {
            reason = error.what();
            // Message, path and number are kept apart as well as in the joined text of `reason`.
            stopped = CleanupStop{.reason = error.code().message(),
                                  .context = error.context(),
                                  .errorNumber = number};
        }
    } catch (const std::exception& error) {
        reason = error.what();
        stopped = CleanupStop{.reason = *reason};
    }
    if (reason) {
        // The sentence includes how many entries the receipt holds at the moment of the stop.
        const std::string error = cleanupStoppedError(journal_.find(id)->entries.size(), *reason);
        try {
            journal_.stopped(id, {error, stopped});
        } catch (const std::exception&) {
            // The moved items still carry their .trashinfo records, and the journal still holds
            // the intent of a move it could not record; the text reaches the journal with the
            // next change, which writes it whole.
            stopped->historyUnsaved = true;
            journal_.amend(id, {error + cleanup_text::recoveryNotSaved, stopped});
        }
    }
    // Returned for complete and stopped runs alike, so a caller must look at the receipt's error
    // to tell them apart.
    return *journal_.find(id);
}

void CleanupTrashService::moveItems(const std::string& id, const CleanupPlan& plan,
                                    const std::vector<std::string>& roots, const std::string& home,
                                    const std::vector<std::string>& exclusions,
                                    std::stop_token stop) {
    for (const CleanupPlannedItem& item : plan.items) {
        throwIfCancelled(stop);
        // Checked again although execute has just done so: earlier moves take time, and this item
        // may have changed meanwhile.
        validate(item, roots, home, exclusions, stop);
        const std::string& location = item.sourcePath;
        const bool application = isApplication(item.category);

        // validate ends with a read of the whole content, which can be long. Reading the identity
        // once more narrows the gap between the check and the move.
        const CleanupFileIdentity current =
            application ? CleanupApplicationBundle::applicationIdentity(location)
                        : CleanupFileIdentity::read(location);
        if (current != item.snapshot.identity)
            throw CleanupActionError::invalid(cleanup_text::changedBeforeMove + location);
        if (application) {
            // An application may have been started or used since the review, so eligibility is
            // asked again with fresh metadata and the current time. A missing root counts as not
            // eligible.
            auto root = containingRoot(location, roots);
            std::optional<CleanupFileIdentity> eligible;
            if (root)
                eligible = CleanupApplicationBundle::eligibleIdentity(
                    location, *root, home, exclusions, clock_.now(), metadata_(location));
            if (!eligible || *eligible != item.snapshot.identity)
                throw CleanupActionError::invalid(cleanup_text::appRunningOrChanged);
        }

        // The last point where a cancellation leaves this item in place; once it has moved, the
        // loop records it before stopping.
        throwIfCancelled(stop);
        // The move is on disk before the item moves, so a process killed in between leaves it
        // findable (loading the journal settles it from where the item is).
        const std::string moved = mover_(
            location, [&](const std::string& destination, const std::optional<std::string>& info) {
                // Called by the mover with the destination it has picked. The snapshot is empty
                // because nothing has been checked there yet; the reviewed identity goes along
                // instead.
                journal_.moving(id,
                                {CleanupActionEntry{.originalPath = item.sourcePath,
                                                    .currentPath = destination,
                                                    .size = item.size,
                                                    .category = item.category,
                                                    .snapshot = std::nullopt,
                                                    .bookmark = std::nullopt,
                                                    .restored = false},
                                 item.snapshot.identity},
                                info);
            });
        // Made before the check, so there is something to record even when the check fails.
        CleanupActionEntry entry{.originalPath = item.sourcePath,
                                 .currentPath = moved,
                                 .size = item.size,
                                 .category = item.category,
                                 .snapshot = std::nullopt,
                                 .bookmark = std::nullopt,
                                 .restored = false};

        // The moved item is recorded once, with its fingerprint when it matched the reviewed
        // one; whatever stopped the check is the run's reason after that.
        std::exception_ptr failure;
        try {
            // Reads the item at its new place. A single file must match in size and hash, an
            // application in hash.
            CleanupContentSnapshot fingerprint =
                application ? CleanupApplicationBundle::snapshot(moved, stop)
                            : fileSnapshot(moved, stop);
            // A folder's own record may change size during the move; only content counts for it.
            if ((!application && fingerprint.identity.size != item.snapshot.identity.size) ||
                fingerprint.sha256 != item.snapshot.sha256)
                throw CleanupActionError::invalid(cleanup_text::movedNotVerified);
            // Set only on a match, so an entry without a snapshot marks an item that was moved but
            // not confirmed.
            entry.snapshot = std::move(fingerprint);
        } catch (...) {
            // Held back, a cancellation included, until the entry has been written below.
            failure = std::current_exception();
        }
        // Must precede the rethrow: otherwise the item would be in the Trash while the receipt
        // listed no finished move for it.
        journal_.moved(id, std::move(entry));
        // Leaves the loop, so the items after this one stay where they are.
        if (failure)
            std::rethrow_exception(failure);
    }
}

void CleanupTrashService::validate(const CleanupPlannedItem& item,
                                   const std::vector<std::string>& roots, const std::string& home,
                                   const std::vector<std::string>& exclusions,
                                   std::stop_token stop) const {
    throwIfCancelled(stop);
    // One message for the refusals below, naming the item, so a caller cannot tell from it which
    // check failed.
    const auto noLongerEligible = [&] {
        return CleanupActionError::invalid(cleanup_text::noLongerEligibleStop + item.sourcePath);
    };
    auto root = containingRoot(item.sourcePath, roots);
    if (!root)
        throw noLongerEligible();
    // Judged with the current time and fresh metadata, so an item that has become excluded or no
    // longer fits its category is refused even if its content is the same.
    auto derived = CleanupPolicy::candidate(item.sourcePath, *root, home, exclusions, clock_.now(),
                                            metadata_(item.sourcePath), stop);
    // Sizes are not compared: the fingerprint below decides about the content.
    if (!derived || derived->reviewOnlyReason || derived->category != item.category ||
        derived->identity != item.snapshot.identity || derived->path != item.sourcePath)
        throw noLongerEligible();
    // Reads the full content, so the cost grows with the size of the item. execute does this for
    // the whole plan, and moveItems once more before each move.
    CleanupContentSnapshot current = isApplication(item.category)
                                         ? CleanupApplicationBundle::snapshot(item.sourcePath, stop)
                                         : fileSnapshot(item.sourcePath, stop);
    if (current != item.snapshot)
        throw noLongerEligible();
}

std::optional<std::string> CleanupTrashService::archiveHistory() {
    std::lock_guard lock(mutex_);
    // Runs under the same lock as execute, so the journal cannot be archived in the middle of a
    // run.
    return journal_.archive(clock_.now());
}

CleanupContentSnapshot CleanupTrashService::fileSnapshot(const std::string& path,
                                                         std::stop_token stop) {
    return fileContentSnapshot(path, stop);
}

std::vector<std::string>
CleanupTrashService::canonicalRoots(const std::vector<std::string>& rootPaths) {
    // One empty or relative path refuses the whole list, as does an empty list. The test for
    // emptiness comes before front().
    if (rootPaths.empty() || std::ranges::any_of(rootPaths, [](const std::string& path) {
            return path.empty() || path.front() != '/';
        }))
        throw CleanupActionError::invalid(cleanup_text::reconnectFolder);
    std::vector<std::string> roots;
    for (const std::string& path : rootPaths)
        roots.push_back(paths::resolveSymlinks(paths::standardize(path)));
    // unique drops neighbours alone, so the sort has to come first: "/b", "/a", "/b" becomes "/a",
    // "/b" when none of them is a link. Two names that lead to the same folder also fall together,
    // because links were resolved above.
    std::ranges::sort(roots);
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    return roots;
}

std::optional<std::string>
CleanupTrashService::containingRoot(const std::string& path,
                                    const std::vector<std::string>& roots) {
    // Roots come in resolved form, so the path has to be resolved too before the two can be
    // compared as text.
    const std::string resolved = paths::resolveSymlinks(paths::standardize(path));
    std::optional<std::string> best;
    for (const std::string& root : roots) {
        // The added slash keeps "/data" from holding "/data2/x". "/" needs its own test, since "/"
        // + "/" would be looked for as "//". With the roots "/home" and "/home/me", the path
        // "/home/me/a" belongs to "/home/me".
        const bool holds = root == "/" || resolved == root || resolved.starts_with(root + "/");
        // The longest root wins; on equal length the earlier one stays.
        if (holds && (!best || root.size() > best->size()))
            best = root;
    }
    // Empty when no root holds the path; the callers treat that as a refusal.
    return best;
}

std::string CleanupTrashService::moveToTrash(const std::string& path, const MoveIntent& intent) {
    trash::MoveOptions options;
    // Passes the reserved destination and its record text on as the intent, which is how the
    // journal hears of a move through this mover. Holding `intent` by reference is enough, as the
    // options live no longer than this call.
    options.beforeReserve = [&intent](const trash::TrashedItem& reserved, const std::string& info) {
        intent(reserved.trashedPath, info);
    };
    trash::TrashedItem item = trash::moveToTrash(path, options);
    // An empty path is turned into an error, so moveItems does not record an entry without a
    // location.
    if (item.trashedPath.empty())
        throw CleanupActionError::invalid(cleanup_text::noTrashLocation);
    return item.trashedPath;
}

} // namespace tamrel
