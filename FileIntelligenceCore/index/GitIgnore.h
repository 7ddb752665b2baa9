#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

// One line of a folder's .gitignore: the folder that holds the file and the trimmed pattern.
struct IgnoreRule {
    std::string base;
    std::string pattern;

    bool operator==(const IgnoreRule&) const = default;
};

// Ignore files of this size or more are never read.
inline constexpr std::int64_t kMaxIgnoreFileSize = 128'000;

// The rules of `folder`/.gitignore, in file order. The file must be an ordinary local file (not a
// link) smaller than 128,000 bytes holding valid UTF-8; otherwise there are no rules. Lines are
// split at every newline character and trimmed of spaces and tabs; empty lines, comments ("#")
// and negations ("!", which Tamrel does not support) give no rule. Never fails.
std::vector<IgnoreRule> loadIgnoreRules(const std::string& folder);

// True when the rule (`base`, `pattern`) matches the item at `path`. A rule applies only to items
// strictly below its folder. Leading and trailing "/" of the pattern are dropped (so they neither
// anchor it nor restrict it to folders). A pattern that still holds "/" is matched against the
// whole relative path with wildcards that do not cross "/", or names a folder whose contents all
// match; a bare pattern matches when any one component of the relative path matches it.
bool ignoreMatch(std::string_view path, std::string_view base, std::string_view pattern);

} // namespace tamrel
