#pragma once

#include "index/FileKind.h"
#include "model/DownloadGroups.h"
#include "views/FilePageWindow.h"

#include <QString>
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace tamrel::downloads {

// The groups that get a card of their own in the source strip (positions in `groups`): the first
// four known services, with the selected source in the last place when it is not among them.
std::vector<std::size_t> featuredGroups(const std::vector<DownloadGroup>& groups,
                                        std::string_view selection);

// The groups whose name or id holds `query` ignoring case (positions in `groups`, order kept);
// every group for an empty query. The query is taken as typed, spaces included.
std::vector<std::size_t> matchingSources(const std::vector<DownloadGroup>& groups,
                                         const QString& query);

// The extension a tile shows: the part after the last dot of the file name, upper-cased; empty
// without one ("archive.tar.gz" shows "GZ").
QString tileExtension(std::string_view path);

// "1 file", "1,234 files": the count grouped in the user's locale.
QString fileCountText(std::int64_t count);
// "1234 files": the plain digits a screen reader reads.
QString spokenFileCount(std::int64_t count);

// What a screen reader hears of a downloaded file: "Invoice.pdf, Gmail, 12 KB, Dec 14, 2026";
// a file without a saved website leaves the source out.
QString spokenFile(const QString& name, const QString& source, const QString& size,
                   const QString& date);

// The kinds the kind menu offers, in order.
const std::vector<FileKind>& menuKinds();
// "All types" without a kind, else the kind's name with its first letter in upper case.
QString kindMenuTitle(std::optional<FileKind> kind);

} // namespace tamrel::downloads
