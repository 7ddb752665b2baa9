#pragma once

#include "index/LibraryRecord.h"

#include <QString>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tamrel {

// How many groups and files of a group the duplicates screen shows at a time.
inline constexpr std::int64_t kDuplicatesPageSize = 100;

// The copy to keep of the exact-copy group whose first file is at `groupID`: the user's choice,
// else the first file (the one with the lowest path).
std::string duplicateKeeper(const std::map<std::string, std::string>& keep,
                            const std::string& groupID);

// What moving every copy but one to the Trash would free: the first file's size times the
// number of extra copies (0 for an empty group).
std::int64_t reclaimableBytes(const std::vector<LibraryRecord>& group);

// "Review 2 copies…" for a group of three files.
QString reviewCopiesLabel(std::size_t fileCount);

// A group's own footer shows only when the group holds more files than a page; it stays (without
// "Load more") once every file is shown.
bool showsGroupFooter(std::size_t fileCount, std::int64_t pageSize);

// The folders a photo comparison searches: every available connected folder for "All connected
// folders" (the empty choice), else only the chosen one when it is still available.
std::vector<std::string> photoComparisonRoots(const std::vector<std::string>& authorized,
                                              const std::string& photoFolder);

// "3 photos couldn't be checked here. …"; empty when none was skipped.
QString skippedPhotosNote(int skipped);

// "Select photos to review. Keep at least one in this group." or "Selected: <size>".
QString selectedPhotosText(std::size_t selectedCount, std::int64_t selectedBytes);

} // namespace tamrel
