#pragma once

#include "index/FileKind.h"

#include <array>
#include <string>
#include <string_view>

// What a screenshot is, for every part of Tamrel. Images carry no screen-capture flag on Linux,
// so a screenshot is known by its name: an image whose name contains "screenshot" or "screen
// shot" in any letter case. The library's counts, its preset and the search all ask this rule.
// Cleanup proposes only screenshots named the way screenshot tools name them, with their date
// (or kept in the Screenshots folder of Pictures): every such name passes the first rule too.
namespace tamrel {

// The words, lower case, one of which a screenshot's name contains.
inline constexpr std::array<std::string_view, 2> kScreenshotNameWords = {"screenshot",
                                                                         "screen shot"};

// True when `name` contains one of the words in any letter case (the core's lower-casing).
bool nameMentionsScreenshot(std::string_view name);

// True for an image whose name mentions a screenshot.
bool isScreenshot(FileKind kind, std::string_view name);

// The same test as an SQL condition on the `name` column. SQLite's lower() changes only A-Z,
// and no other capital letter lower-cases to a letter of the words, so the two agree.
const std::string& screenshotNameCondition();

// True when the name without its extension is one that screenshot tools give: "Screenshot
// 2024-05-01 at …", "Screen Shot 2024-05-01 …", "Screenshot from 2024-05-01 10-11-12",
// "Screenshot_20240501_101112", in any letter case.
bool isToolScreenshotName(std::string_view stem);

} // namespace tamrel
