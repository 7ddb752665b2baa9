/*
 * Runs the look-alike scan on its own low-priority thread while the caller waits, and computes
 * what a group could free. The thread leaves its report or its exception in locals of the caller,
 * which are read after the join.
 */
#include "actions/SimilarPhotos.h"

#include "actions/SimilarPhotoScanner.h"
#include "common/Cancelled.h"

#include <algorithm>
#include <exception>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace tamrel {
namespace {

// Nice value of the scan's thread: background work that yields to the interface.
constexpr int kUtilityNiceness = 10;

} // namespace

std::int64_t SimilarPhotoGroup::potentialBytes() const {
    if (files.size() < 2)
        return 0;
    std::int64_t total = 0;
    // Sizes 5, 3 and 2 add up to 10; less the largest, 5 could be freed.
    std::int64_t largest = files.front().size;
    for (const FileRecord& file : files) {
        total += file.size;
        largest = std::max(largest, file.size);
    }
    return total - largest;
}

SimilarPhotoReport similarPhotos(const std::vector<FileRecord>& files,
                                 const std::vector<std::string>& roots,
                                 const SimilarPhotoOptions& options,
                                 const SimilarPhotoProgressHandler& progress, std::stop_token stop,
                                 PhotoDecoding decoding) {
    throwIfCancelled(stop);
    SimilarPhotoReport report;
    std::exception_ptr failure;
    {
        std::jthread worker([&](std::stop_token inner) {
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kUtilityNiceness);
            // An exception leaving a thread's function would terminate the process, so it is
            // carried to the caller and rethrown there.
            try {
                report = SimilarPhotoScanner::scan(files, roots, options, progress, inner,
                                                   std::move(decoding));
            } catch (...) {
                failure = std::current_exception();
            }
        });
        // The thread listens to its own stop source, so the caller's request is passed on.
        // Declared after the thread, the callback is gone before the thread object is destroyed.
        std::stop_callback forward(stop, [&worker] { worker.request_stop(); });
        worker.join();
    }
    if (failure)
        std::rethrow_exception(failure);
    throwIfCancelled(stop);
    return report;
}

} // namespace tamrel
