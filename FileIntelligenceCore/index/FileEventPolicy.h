#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Decides whether one file-system change event calls for a rescan of the library. The folder
// monitor maps its events onto these flag bits (the values of the stream flags the rules were
// first written for).
namespace tamrel::FileEventPolicy {

namespace EventFlag {
inline constexpr std::uint32_t mustScanSubDirs = 0x01;
inline constexpr std::uint32_t userDropped = 0x02;
inline constexpr std::uint32_t kernelDropped = 0x04; // the kernel's queue overflowed
inline constexpr std::uint32_t eventIdsWrapped = 0x08;
inline constexpr std::uint32_t historyDone = 0x10;
inline constexpr std::uint32_t rootChanged = 0x20; // a watched folder or one above it moved or went
inline constexpr std::uint32_t mount = 0x40;
inline constexpr std::uint32_t unmount = 0x80;
// Item bits: what happened to the item the event names.
inline constexpr std::uint32_t itemCreated = 0x100;
inline constexpr std::uint32_t itemRemoved = 0x200;
inline constexpr std::uint32_t itemInodeMetaMod = 0x400;
inline constexpr std::uint32_t itemRenamed = 0x800;
inline constexpr std::uint32_t itemModified = 0x1000;
inline constexpr std::uint32_t itemChangeOwner = 0x4000;
inline constexpr std::uint32_t itemXattrMod = 0x8000;
inline constexpr std::uint32_t itemIsFile = 0x10000;
inline constexpr std::uint32_t itemIsDir = 0x20000;
inline constexpr std::uint32_t itemIsSymlink = 0x40000;
} // namespace EventFlag

// The flags that say the monitor lost track: dropped events, wrapped identifiers, a moved or
// deleted watched folder, a mount or unmount.
inline constexpr std::uint32_t kRescanMask = 0xEE;

// True when the event calls for a rescan: always when a flag of the rescan mask is set; never
// for flags that are exactly "history done"; otherwise only for a path inside a watched folder
// (the deepest one decides) none of whose components below that folder is hidden, excluded or
// sensitive. A ".gitignore" as the last component counts, since it changes what is indexed.
bool requiresRescan(std::string_view path, std::uint32_t flags,
                    const std::vector<std::string>& watchedPaths);

// The standardized absolute path ("." and ".." resolved, no trailing "/"). Nothing else is
// rewritten: two spellings that name different folders stay different.
std::string normalize(std::string_view path);

} // namespace tamrel::FileEventPolicy
