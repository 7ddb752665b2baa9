/*
 * Stateless helpers of the duplicates screen: they settle which copy is kept, what the extra
 * copies take up, which folders a photo comparison searches and how counts and sizes are worded.
 * Each answer depends on its arguments alone, so the caller keeps the choices, such as the map of
 * keepers, and passes them in.
 */
#include "screens/duplicates/DuplicatesRules.h"

#include "kit/DisplayFormat.h"

#include <algorithm>

namespace tamrel {

std::string duplicateKeeper(const std::map<std::string, std::string>& keep,
                            const std::string& groupID) {
    const auto chosen = keep.find(groupID);
    return chosen == keep.end() ? groupID : chosen->second;
}

std::int64_t reclaimableBytes(const std::vector<LibraryRecord>& group) {
    // The subtraction below is unsigned and front() needs an element, so an empty group has to
    // leave here.
    if (group.empty())
        return 0;
    return group.front().size * static_cast<std::int64_t>(group.size() - 1);
}

QString reviewCopiesLabel(std::size_t fileCount) {
    // Made signed before subtracting: a count of 0 gives -1, which is raised to 0 below instead of
    // wrapping to a huge number.
    const auto extra = static_cast<std::int64_t>(fileCount) - 1;
    return QStringLiteral("Review %1…")
        .arg(DisplayFormat::countOf(std::max<std::int64_t>(extra, 0), QStringLiteral("copy"),
                                    QStringLiteral("copies")));
}

bool showsGroupFooter(std::size_t fileCount, std::int64_t pageSize) {
    return static_cast<std::int64_t>(fileCount) > pageSize;
}

std::vector<std::string> photoComparisonRoots(const std::vector<std::string>& authorized,
                                              const std::string& photoFolder) {
    if (photoFolder.empty())
        return authorized;
    std::vector<std::string> kept;
    // A chosen folder that is no longer authorized matches nothing, and the result is empty rather
    // than every folder.
    for (const auto& root : authorized)
        if (root == photoFolder)
            kept.push_back(root);
    return kept;
}

QString skippedPhotosNote(int skipped) {
    if (skipped < 1)
        return {};
    return QStringLiteral("%1 couldn't be checked here. Photos must be local, readable and no "
                          "larger than 30 MB.")
        .arg(DisplayFormat::countOf(skipped, QStringLiteral("photo"), QStringLiteral("photos")));
}

QString selectedPhotosText(std::size_t selectedCount, std::int64_t selectedBytes) {
    if (selectedCount == 0)
        return QStringLiteral("Select photos to review. Keep at least one in this group.");
    return QStringLiteral("Selected: ") + DisplayFormat::byteCount(selectedBytes);
}

} // namespace tamrel
