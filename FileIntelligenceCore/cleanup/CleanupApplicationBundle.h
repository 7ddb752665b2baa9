#pragma once

#include "cleanup/CleanupCandidate.h"
#include "cleanup/CleanupContentSnapshot.h"
#include "cleanup/CleanupDiscoveryMetadata.h"
#include "cleanup/CleanupFileIdentity.h"
#include "common/Date.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

// Applications the cleanup may propose: AppImage files and portable application folders (a
// folder holding a top-level ".desktop" file of Type=Application whose Exec= names a program
// inside the folder) under <home>/Applications. Software installed by a package manager never
// lives there and is never proposed. These functions decide eligibility, measure an application
// and fingerprint its whole content so that nothing inside can change unnoticed between review
// and the move to the Trash.
namespace tamrel::CleanupApplicationBundle {

inline constexpr std::int64_t kInspectionLimit = 25'000;
inline constexpr std::int64_t kReviewSizeLimit = 5'000'000'000;
inline constexpr std::int64_t kDescriptorSizeLimit = 1'048'576;
inline constexpr double kUnusedAge = 90 * 86'400.0;
inline constexpr double kUnmodifiedAge = 30 * 86'400.0;

// Every sentence of the application checks. Failures are CleanupActionError with these texts;
// the review-only reasons are kept in the candidate instead.
namespace text {
inline constexpr const char* notAvailable =
    "This app is no longer fully available on your computer. Show it in Files to check it.";
inline constexpr const char* noWalk =
    "Tamrel could not read this whole app. Show it in Files to review it.";
inline constexpr const char* changedWhileChecked =
    "The app changed while it was being checked. Refresh and try again.";
inline constexpr const char* changedDuringReview =
    "The app changed during review. Refresh and try again.";
inline constexpr const char* sizeUnreadable = "The app size could not be read. Show it in Files.";
inline constexpr const char* needsReview = "This app needs to be reviewed in Files.";
inline constexpr const char* reasonRead =
    "Tamrel could not read every app component. Show this app in Files.";
inline constexpr const char* reasonTooMany =
    "This app contains too many items for this cleanup review. Show it in Files.";
inline constexpr const char* reasonUnavailableParts =
    "Some app components are unavailable or need a separate review. Show this app in Files.";
inline constexpr const char* reasonOver5GB = "Apps over 5 GB need to be reviewed in Files.";
inline constexpr const char* reasonLinked =
    "This app contains linked components. Show it in Files to remove the whole app safely.";
inline constexpr const char* reasonProtected =
    "This app contains protected items. Show it in Files to review it.";
} // namespace text

// The result of one walk over an application.
struct TreeResult {
    CleanupFileIdentity identity;      // of the folder (or AppImage) at the start
    std::int64_t size = 0;             // bytes of the regular files measured
    std::optional<std::string> digest; // only after a hashing walk
    std::optional<std::string> reviewOnlyReason;
    std::int64_t visited = 0; // entries counted against the limit

    bool operator==(const TreeResult&) const = default;
};

// What the ".desktop" file of a portable application folder says.
struct Descriptor {
    std::string identifier; // the file's name without ".desktop"
    std::string executable; // absolute path of the program inside the folder

    bool operator==(const Descriptor&) const = default;
};

// True for a name ending in ".AppImage" in any letter case.
bool isAppImageName(std::string_view name);

// True when the item at `path` (standardized; `info` from lstat) is an application: an AppImage
// file or a portable application folder lying strictly inside `applicationsFolder`.
bool isApplication(const std::string& path, const struct stat& info,
                   const std::string& applicationsFolder);

// The first (in name order) top-level ".desktop" file of `folder` that describes an application
// whose program is a regular file inside the folder, reached without a symbolic link. Each file
// is read at most 1 MiB, proving it is the file examined; nothing is returned otherwise.
std::optional<Descriptor> applicationDescriptor(const std::string& folder);

// The identifier of the application at `path` (resolved): the descriptor's for a folder, the
// name without ".AppImage" for an AppImage file that is an ELF program; nothing otherwise.
std::optional<std::string> applicationIdentifier(const std::string& path);

// The identity of the application when it may be proposed: it lies inside the scan root and
// <home>/Applications, with no symbolic link, private name, excluded folder or package folder on
// the way; it was last used at or before now - 90 days and last modified at or before now - 30
// days; it has a valid identifier; and no process of this user
// runs a program inside it. Throws CleanupActionError(text::notAvailable) when the item itself is
// not locally available.
std::optional<CleanupFileIdentity>
eligibleIdentity(const std::string& path, const std::string& root, const std::string& home,
                 const std::vector<std::string>& excludedPaths, Date now,
                 const CleanupDiscoveryMetadata& metadata);

// Walks the application at `path` (resolved): at most min(inspectionLimit, 25,000) entries,
// stopping once the measured size passes 5 GB. Without hashing, every problem inside becomes a
// review-only reason; with hashing, every reason is a failure and the result carries the digest
// of a canonical listing of every item (relative path, size, permissions, content digest).
// Throws CleanupActionError for a vanished or changed application, a negative or overflowing
// size, or a folder that cannot be walked; Cancelled when stopped.
TreeResult inspect(const std::string& path, bool hashContents,
                   const std::vector<std::string>& excludedPaths, std::int64_t inspectionLimit,
                   std::stop_token stop = {});

// The fingerprint of the whole application, or a CleanupActionError saying why it cannot be
// taken.
CleanupContentSnapshot snapshot(const std::string& path, std::stop_token stop = {});

// Identity of a locally available folder, or CleanupActionError(text::notAvailable).
CleanupFileIdentity directoryIdentity(const std::string& path);

// Identity of an application: its folder's, or the AppImage file's; else text::notAvailable.
CleanupFileIdentity applicationIdentity(const std::string& path);

// Reads the small regular file at `path` (at most 1 MiB) while proving, before and after the
// read, that it is the file with identity `expected`. Throws on any difference or failure.
std::string boundedDescriptorData(const std::string& path, const CleanupFileIdentity& expected);

// True when a process of this user runs a program that lies inside `path` (or is `path`).
bool isRunning(const std::string& path);

// The unusedApps candidate for the application at `path`, or nothing.
std::optional<CleanupCandidate>
applicationCandidate(const std::string& path, const std::string& root, const std::string& home,
                     const std::vector<std::string>& excludedPaths, Date now,
                     const CleanupDiscoveryMetadata& metadata, std::stop_token stop = {});

} // namespace tamrel::CleanupApplicationBundle
