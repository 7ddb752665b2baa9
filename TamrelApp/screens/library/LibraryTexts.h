#pragma once

#include "index/FileKind.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace tamrel {

// The texts of the library screen, computed from its state.
namespace librarytexts {

// The header title: the search, the preset or the kind, in that order of precedence.
QString title(bool searching, const QString& preset, std::optional<FileKind> kind);

// "1,000+ matches" while searching (the "+" when more results wait), else "250 items".
QString totalItems(qsizetype count, bool searching, bool hasMoreResults, const QLocale& locale);

// The count line under the title: the total with its size, or the total alone for a partial
// search result.
QString countSummary(const QString& totalItems, bool searching, bool hasMoreResults,
                     const QString& formattedBytes);

// "Showing 200 of 250 items".
QString showing(qsizetype limit, qsizetype count, const QString& totalItems, const QLocale& locale);

// The columns browser's footer: "Showing 200 of 250", with " loaded" for a partial search.
QString folderFooter(qsizetype limit, qsizetype count, bool partialSearch, const QLocale& locale);

// The kind menu's label: the kind capitalised, or "All kinds".
QString kindMenuLabel(std::optional<FileKind> kind);

// The bottom bar's hint.
QString hint(const std::optional<QString>& copyTextMessage, bool selectingFiles);

// Whether a search may be saved under `name`: something besides spaces and tabs.
bool canSaveSearch(const QString& name);
// What saving the search under `name` did: "Search saved as “Taxes”".
QString searchSaved(const QString& name);

} // namespace librarytexts
} // namespace tamrel
