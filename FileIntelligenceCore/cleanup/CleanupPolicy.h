#pragma once

#include "cleanup/CleanupCandidate.h"
#include "cleanup/CleanupContext.h"
#include "cleanup/CleanupDiscoveryMetadata.h"
#include "cleanup/CleanupFileIdentity.h"
#include "common/Date.h"

#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

// The rules that decide whether one item is a cleanup candidate and in which category. The rules
// run in a fixed order; the first that fails ends the evaluation with no candidate, and the
// reason is never reported.
namespace tamrel::CleanupPolicy {

inline constexpr std::int64_t kLargeFileSize = 100'000'000;
inline constexpr double kCacheAge = 7 * 86'400.0;
inline constexpr double kScreenshotAndInstallerAge = 30 * 86'400.0;
inline constexpr double kDownloadAge = 90 * 86'400.0;

// The public entry, used by the trash service for every item it prepares or re-checks. An
// application (AppImage or portable application folder under <home>/Applications) follows the
// application rules; any other item must be a regular file (else CleanupScanError::unsafeFile),
// reached without a symbolic link on the way, and is judged by the file rules below. `metadata`
// absent: read with CleanupDiscoveryMetadata::read where needed.
std::optional<CleanupCandidate> candidate(const std::string& path, const std::string& root,
                                          const std::string& home,
                                          const std::vector<std::string>& excludedPaths, Date now,
                                          std::optional<CleanupDiscoveryMetadata> metadata,
                                          std::stop_token stop = {});

// The file rules for one regular file whose identity the caller already holds; never fails.
// `path` must be absolute and standardized.
std::optional<CleanupCandidate> candidate(const std::string& path,
                                          const CleanupFileIdentity& identity,
                                          const CleanupContext& context, Date now,
                                          const std::optional<CleanupDiscoveryMetadata>& metadata);

// The same rules for a regular file that a walk met below the canonical (link-free) context
// root, having opened every folder on the way without following a link and read the file's own
// status without following one: its path is already known to resolve to itself and to be
// local, so it is not resolved again. The walk has also found it free of private components
// (hasPrivateComponent with the context's cache roots), which is not tested again.
std::optional<CleanupCandidate>
candidateFromWalk(const std::string& path, const CleanupFileIdentity& identity,
                  const CleanupContext& context, Date now,
                  const std::optional<CleanupDiscoveryMetadata>& metadata);

// True when a component of `path` (the root "/" aside) begins with ".", is "vault" in any case,
// or looks like a secret. Components that belong to one of `notHidden` (the cache roots), and
// the path on the way to one, are not tested for the leading dot; names below are.
bool hasPrivateComponent(std::string_view path, std::span<const std::string> notHidden = {});

// The two halves of hasPrivateComponent: a component that begins with "." (with the same
// exemption), and a component that is "vault" in any case or looks like a secret.
bool hasHiddenComponent(std::string_view path, std::span<const std::string> notHidden = {});
bool hasPrivatelyNamedComponent(std::string_view path);
// One name (no "/"): "vault" in any case, or one that looks like a secret.
bool isPrivateName(std::string_view name);

// True when `path` equals `container` or lies below it, ignoring case ("/" contains every
// absolute path).
bool protectedContains(std::string_view path, std::string_view container);

// Exact-case containment: `path` equals `container` or lies below it.
bool liesWithin(std::string_view path, std::string_view container);

// Folders whose contents are never candidates, by extension (lower case).
bool isProtectedPackageExtension(std::string_view lowercasedExtension);

// True when `path` lies in a folder that is never cleaned: a system folder
// (common/SystemFolders.h).
bool isInSystemFolder(std::string_view path);

// The lower-cased extension of the last component ("" when there is none).
std::string lowercasedExtension(std::string_view path);

} // namespace tamrel::CleanupPolicy
