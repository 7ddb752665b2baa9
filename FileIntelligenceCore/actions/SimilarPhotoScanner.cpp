/*
 * Finds photos that look alike among indexed files. The scan narrows the records to candidates,
 * turns them into prints one at a time, and hands the prints to the pairwise comparison, whose set
 * of matching pairs then drives the grouping. Pairs and groups hold positions in the vector of
 * prints, so that vector must keep its order until the groups have been turned back into file
 * records. Budgets bound both the reading and the comparing, and cancellation leaves any stage by
 * exception without a partial report.
 */
#include "actions/SimilarPhotoScanner.h"

#include "actions/PhotoFeaturePrint.h"
#include "common/Cancelled.h"
#include "common/Paths.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_set>

namespace tamrel {
namespace {

// Hard ceilings: the scan clamps the caller's options to these, whatever was asked for.
constexpr int kMaximumImages = 5000;
constexpr int kMaximumComparisons = 250'000;
constexpr std::int64_t kMaximumFileBytes = 31'457'280;

// Limits for a pair to match, all inclusive. The first two are cheap gates; the last applies to
// the descriptor distance.
constexpr double kMinimumAspectRatio = 0.72;
constexpr int kMaximumDifferingBits = 18;
constexpr float kMaximumDistance = 0.32f;

// Progress is reported after the first photo and then every this many.
constexpr int kProgressInterval = 8;
// Cancellation is tested at every inner comparison and grouping step that is a multiple of these.
constexpr int kComparisonPollInterval = 128;
constexpr int kGroupingPollInterval = 64;

} // namespace

SimilarPhotoScanner::Comparison SimilarPhotoScanner::compare(const std::vector<PhotoPrint>& prints,
                                                             int maximumComparisons,
                                                             std::stop_token stop) {
    Comparison result;
    const int count = static_cast<int>(prints.size());
    // Pairs are visited from the front, so when the comparison budget runs out it has been spent
    // on the earliest prints, which the scan supplies newest first.
    for (int i = 0; i < count; ++i) {
        throwIfCancelled(stop);
        const PhotoPrint& a = prints[static_cast<std::size_t>(i)];
        for (int j = i + 1; j < count; ++j) {
            if (j % kComparisonPollInterval == 0)
                throwIfCancelled(stop);
            const PhotoPrint& b = prints[static_cast<std::size_t>(j)];
            // Byte-identical copies are the exact-duplicate finder's business, never a look-alike.
            if (a.file.sha256 == b.file.sha256)
                continue;
            // An aspect ratio that is not a number makes the ratio not a number too, whichever
            // side it is on (std::min and std::max alone would hide it).
            double ratio = std::isnan(a.aspectRatio) || std::isnan(b.aspectRatio)
                               ? std::nan("")
                               : std::min(a.aspectRatio, b.aspectRatio) /
                                     std::max(a.aspectRatio, b.aspectRatio);
            // Written as a negated "at least" so that a ratio that is not a number is rejected
            // too. Shapes of 1.5 and 1.333 give about 0.89 and go on; 1.5 against 1.0 gives about
            // 0.67 and stops here.
            if (!(ratio >= kMinimumAspectRatio))
                continue;
            if (std::popcount(a.differenceHash ^ b.differenceHash) > kMaximumDifferingBits)
                continue;
            // Tested after the gates and before the distance, so the limit is flagged only when a
            // pair that deserved a comparison is left out. Using up exactly the budget with no
            // such pair left is not a limited result.
            if (result.comparisons >= maximumComparisons) {
                result.limited = true;
                return result;
            }
            std::optional<float> distance = photoFeatureDistance(a.feature, b.feature);
            // Counted even when no distance could be made, so unusable descriptors also use up the
            // budget.
            ++result.comparisons;
            if (distance && std::isfinite(*distance) && *distance <= kMaximumDistance)
                result.matching.insert({i, j});
        }
    }
    return result;
}

std::vector<std::vector<int>> SimilarPhotoScanner::groups(int count, const PhotoPairSet& matching,
                                                          std::stop_token stop) {
    std::vector<std::vector<int>> result;
    // A negative count is raised to zero, because converting it to an unsigned size would ask for
    // an enormous vector.
    std::vector<bool> assigned(static_cast<std::size_t>(std::max(count, 0)), false);
    for (int i = 0; i < count; ++i) {
        if (assigned[static_cast<std::size_t>(i)])
            continue;
        throwIfCancelled(stop);
        std::vector<int> group = {i};
        for (int k = i + 1; k < count; ++k) {
            if (assigned[static_cast<std::size_t>(k)])
                continue;
            if (k % kGroupingPollInterval == 0)
                throwIfCancelled(stop);
            // A photo must match each member, not just the seed. With pairs 0-1 and 1-2 but not
            // 0-2, seed 0 takes 1 and refuses 2; position 2 then stands alone and yields no group.
            bool matchesAll = std::all_of(group.begin(), group.end(), [&](int m) {
                return matching.contains({std::min(k, m), std::max(k, m)});
            });
            if (matchesAll)
                group.push_back(k);
        }
        // A seed left alone is dropped without being marked. That is harmless, since later seeds
        // look at higher positions only.
        if (group.size() >= 2) {
            for (int member : group)
                assigned[static_cast<std::size_t>(member)] = true;
            result.push_back(std::move(group));
        }
    }
    return result;
}

SimilarPhotoReport SimilarPhotoScanner::scan(const std::vector<FileRecord>& files,
                                             const std::vector<std::string>& roots,
                                             const SimilarPhotoOptions& options,
                                             const SimilarPhotoProgressHandler& progress,
                                             std::stop_token stop, PhotoDecoding decoding) {
    throwIfCancelled(stop);
    const int maximumImages = std::clamp(options.maximumImages, 1, kMaximumImages);
    const int maximumComparisons = std::clamp(options.maximumComparisons, 1, kMaximumComparisons);
    const std::int64_t maximumBytes =
        std::clamp<std::int64_t>(options.maximumFileBytes, 1, kMaximumFileBytes);
    if (!decoding)
        decoding = workerPhotoDecoding();
    auto report = [&](int completed, int total, const char* phase) {
        if (progress)
            progress({completed, total, phase});
    };

    // Roots are resolved before comparing, so a record must carry the resolved path to count as
    // inside. Records outside are dropped here without being counted as skipped.
    std::vector<std::string> prefixes;
    for (const std::string& root : roots)
        prefixes.push_back(paths::rootPrefix(paths::resolveSymlinks(paths::standardize(root))));
    std::vector<const FileRecord*> candidates;
    std::unordered_set<std::string> seen;
    for (const FileRecord& record : files) {
        if (record.kind != FileKind::image)
            continue;
        bool inside = std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& prefix) {
            return record.path.starts_with(prefix);
        });
        // The first record of a repeated path wins. The pointers refer to the caller's vector,
        // which must stay unchanged during the scan.
        if (inside && seen.insert(record.path).second)
            candidates.push_back(&record);
    }
    // Newest first, so the image budget goes to recent photos and the first file of a group is its
    // newest, as the group's id expects. The path settles equal dates, which keeps the order
    // independent of the input.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const FileRecord* a, const FileRecord* b) {
                         if (a->modifiedAt != b->modifiedAt)
                             return a->modifiedAt > b->modifiedAt;
                         return a->path < b->path;
                     });

    SimilarPhotoReport result;
    std::vector<PhotoPrint> prints;
    // An upper estimate: candidates found ineligible later do not count as considered, so reading
    // may finish below this total.
    const int total = std::min(maximumImages, static_cast<int>(candidates.size()));
    for (const FileRecord* candidate : candidates) {
        throwIfCancelled(stop);
        // Checked before the budget, so ineligible files do not use up places meant for readable
        // photos.
        if (!eligible(*candidate, roots, maximumBytes)) {
            ++result.skipped;
            continue;
        }
        if (result.considered >= maximumImages) {
            // The loop goes on past the budget so that the remaining ineligible candidates still
            // reach the skipped count.
            result.limited = true;
            continue;
        }
        try {
            std::optional<PhotoPrint> print =
                makePrint(*candidate, roots, maximumBytes, decoding, stop);
            if (print)
                prints.push_back(std::move(*print));
            else
                ++result.skipped;
        } catch (const Cancelled&) {
            // Handled ahead of the general case, so a cancellation ends the scan and is not
            // counted as a skipped photo.
            throw Cancelled();
        } catch (const std::exception&) {
            ++result.skipped;
        }
        // A stop that arrived while the worker was busy surfaces as cancellation, not a skip.
        throwIfCancelled(stop);
        // Failed attempts count here as well as in the skipped total, so considered can exceed the
        // number of prints.
        ++result.considered;
        if (result.considered == 1 || result.considered % kProgressInterval == 0)
            report(result.considered, total, kReadingPhotosPhase);
    }

    throwIfCancelled(stop);
    report(result.considered, result.considered, kComparingPhotosPhase);
    Comparison comparison = compare(prints, maximumComparisons, stop);
    result.comparisons = comparison.comparisons;
    result.limited = result.limited || comparison.limited;
    // Positions come out in increasing order, so each group keeps the newest-first order of the
    // prints.
    for (const std::vector<int>& positions :
         groups(static_cast<int>(prints.size()), comparison.matching, stop)) {
        SimilarPhotoGroup group;
        for (int position : positions)
            group.files.push_back(prints[static_cast<std::size_t>(position)].file);
        result.groups.push_back(std::move(group));
    }
    result.analyzed = static_cast<int>(prints.size());
    return result;
}

} // namespace tamrel
