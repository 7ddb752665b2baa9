#include "library/LibraryReadSnapshot.h"

#include "common/Cancelled.h"
#include "common/Paths.h"

#include <unordered_map>
#include <unordered_set>

namespace tamrel {

namespace {

constexpr std::size_t kCancellationStride = 256;

} // namespace

std::string standardFolderPath(std::string_view path) {
    return paths::standardize(path);
}

LibraryReadSnapshot LibraryReadSnapshot::make(const SharedRecords& records,
                                              const std::vector<std::string>& approvedPaths,
                                              std::stop_token stop) {
    static const std::vector<FileRecord> kNoRecords;
    const std::vector<FileRecord>& input = records ? *records : kNoRecords;

    std::unordered_set<std::string> approved;
    for (const auto& path : approvedPaths)
        approved.insert(standardFolderPath(path));

    // Standardise each distinct stored root once, not once per record.
    struct RootForm {
        std::string standard;
        bool approved = false;
    };
    std::unordered_map<std::string, RootForm> roots;
    LibraryReadSnapshot snapshot;
    for (const auto& record : input) {
        if (roots.contains(record.rootPath))
            continue;
        RootForm form{standardFolderPath(record.rootPath), false};
        form.approved = approved.contains(form.standard);
        if (!form.approved)
            snapshot.orphanRoots.push_back(record.rootPath);
        roots.emplace(record.rootPath, std::move(form));
    }

    // Records are copied only once something is dropped or rewritten; until then the input list
    // itself is the answer.
    std::vector<FileRecord> retained;
    bool unchanged = true;
    auto diverge = [&](std::size_t index) {
        if (!unchanged)
            return;
        unchanged = false;
        retained.assign(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(index));
    };
    for (std::size_t index = 0; index < input.size(); ++index) {
        if (index % kCancellationStride == 0)
            throwIfCancelled(stop);
        const FileRecord& record = input[index];
        const RootForm& form = roots.at(record.rootPath);
        if (!form.approved) {
            diverge(index);
            continue;
        }
        if (form.standard == record.rootPath) {
            if (!unchanged)
                retained.push_back(record);
            continue;
        }
        diverge(index);
        FileRecord migrated = record;
        migrated.rootPath = form.standard;
        snapshot.migrations.push_back(migrated);
        retained.push_back(std::move(migrated));
    }

    if (unchanged && records)
        snapshot.files = records;
    else
        snapshot.files = std::make_shared<const std::vector<FileRecord>>(std::move(retained));
    snapshot.summary =
        std::make_shared<const LibrarySummary>(LibrarySummary::make(*snapshot.files));
    return snapshot;
}

} // namespace tamrel
