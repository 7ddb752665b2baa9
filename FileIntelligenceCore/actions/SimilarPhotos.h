#pragma once

#include "actions/PhotoPrint.h"
#include "index/FileRecord.h"

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace tamrel {

// Budgets of one look-alike photo scan; the scan clamps them to 1–5000 images, 1–250,000
// comparisons and 1–31,457,280 bytes.
struct SimilarPhotoOptions {
    int maximumImages = 1200;
    int maximumComparisons = 50'000;
    std::int64_t maximumFileBytes = 31'457'280;
};

inline constexpr const char* kReadingPhotosPhase = "Reading photos";
inline constexpr const char* kComparingPhotosPhase = "Comparing photos";

struct SimilarPhotoProgress {
    int completed = 0;
    int total = 0;
    std::string phase; // kReadingPhotosPhase or kComparingPhotosPhase

    bool operator==(const SimilarPhotoProgress&) const = default;
};

// Photos that show nearly the same picture, newest first; every member matches every other.
// Each record carries its file's SHA-256 digest.
struct SimilarPhotoGroup {
    std::vector<FileRecord> files;

    // The path of the newest file; empty for an empty group.
    std::string id() const { return files.empty() ? std::string() : files.front().path; }
    // What keeping only the largest file would free.
    std::int64_t potentialBytes() const;

    bool operator==(const SimilarPhotoGroup&) const = default;
};

struct SimilarPhotoReport {
    std::vector<SimilarPhotoGroup> groups;
    int considered = 0;   // eligible candidates handed to print making
    int analyzed = 0;     // prints made
    int skipped = 0;      // ineligible candidates and failed print attempts
    int comparisons = 0;  // feature distances computed
    bool limited = false; // a budget left photos or pairs out

    bool operator==(const SimilarPhotoReport&) const = default;
};

using SimilarPhotoProgressHandler = std::function<void(const SimilarPhotoProgress&)>;

// Runs the look-alike photo scan over `files` inside the authorised `roots` on a worker thread of
// lowered priority and waits for it. `progress` is called on that thread and the call waits for
// it. Throws Cancelled (and nothing else) when `stop` is triggered before the report is returned;
// a report finished just as the caller cancelled is dropped. `decoding` empty: the parser worker.
SimilarPhotoReport similarPhotos(const std::vector<FileRecord>& files,
                                 const std::vector<std::string>& roots,
                                 const SimilarPhotoOptions& options,
                                 const SimilarPhotoProgressHandler& progress,
                                 std::stop_token stop = {}, PhotoDecoding decoding = {});

} // namespace tamrel
