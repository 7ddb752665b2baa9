#pragma once

#include "actions/PhotoPrint.h"
#include "actions/SimilarPhotos.h"

#include <array>
#include <set>
#include <unordered_set>

namespace tamrel {

// Two print positions, `low` < `high`, whose photos match.
struct PhotoPair {
    int low = 0;
    int high = 0;

    auto operator<=>(const PhotoPair&) const = default;
};

struct PhotoPairHash {
    std::size_t operator()(const PhotoPair& pair) const noexcept {
        return std::hash<std::uint64_t>()((static_cast<std::uint64_t>(pair.low) << 32) ^
                                          static_cast<std::uint32_t>(pair.high));
    }
};

using PhotoPairSet = std::unordered_set<PhotoPair, PhotoPairHash>;

// The look-alike photo scanner: which photos may be read, how one is turned into a print, and
// how prints are compared and grouped. Nothing here changes a file or the index.
class SimilarPhotoScanner {
public:
    // The lower-case extensions of photos the scanner reads.
    static const std::set<std::string>& supported();

    // True when `record` is an image with a supported extension, 1 to `maximumBytes` bytes, whose
    // path runs through no symbolic link, lies inside one of `roots`, has no excluded, sensitive
    // or hidden component, and names a local item. Never throws.
    static bool eligible(const FileRecord& record, const std::vector<std::string>& roots,
                         std::int64_t maximumBytes);

    // Reads the photo once (refusing a file that is not the indexed one or that changes while it
    // is read), decodes it through `decoding` and returns its print; nothing for every ordinary
    // refusal. Throws a read error, a decoding error, and Cancelled when `stop` is triggered
    // before a piece is appended, after hashing or after the descriptor is made. The file is
    // closed on every way out.
    static std::optional<PhotoPrint>
    makePrint(const FileRecord& record, const std::vector<std::string>& roots,
              std::int64_t maximumBytes, const PhotoDecoding& decoding, std::stop_token stop = {});

    // 64-bit difference hash of 9 by 8 grey pixels: bit 8r+c is set when pixel (r, c) is
    // strictly brighter than its right-hand neighbour.
    static std::uint64_t differenceHash(const std::array<std::uint8_t, 72>& pixels);

    // Outcome of comparing prints: the matching pairs and the counters.
    struct Comparison {
        PhotoPairSet matching;
        int comparisons = 0;
        bool limited = false;
    };

    // Compares every pair of prints: byte-identical files never pair; then the aspect ratio
    // (at least 0.72) and the difference hash (at most 18 differing bits) gate the feature
    // distance, which matches at 0.32 or less, for at most `maximumComparisons` distances.
    static Comparison compare(const std::vector<PhotoPrint>& prints, int maximumComparisons,
                              std::stop_token stop = {});

    // Greedy grouping in which every member matches every other: seeds in increasing order,
    // each taking the later unassigned positions that match all members so far.
    static std::vector<std::vector<int>> groups(int count, const PhotoPairSet& matching,
                                                std::stop_token stop = {});

    // The scan on the calling thread: candidates inside the roots, newest first, read within
    // the budgets, compared and grouped. `decoding` empty: the parser worker.
    static SimilarPhotoReport scan(const std::vector<FileRecord>& files,
                                   const std::vector<std::string>& roots,
                                   const SimilarPhotoOptions& options,
                                   const SimilarPhotoProgressHandler& progress,
                                   std::stop_token stop = {}, PhotoDecoding decoding = {});
};

} // namespace tamrel
