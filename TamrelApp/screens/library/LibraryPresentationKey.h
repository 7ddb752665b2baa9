#pragma once

#include "index/FileKind.h"
#include "screens/library/FileOrdering.h"

#include <QString>
#include <optional>

namespace tamrel {

// What one presentation answers: the source list's revision and the filters and order.
struct LibraryPresentationKey {
    quint64 sourceRevision = 0;
    QString query;
    std::optional<FileKind> kind;
    QString preset;
    FileOrdering ordering = FileOrdering::recent;

    // The same filters and order; the source may have moved on.
    bool sameFilters(const LibraryPresentationKey& other) const {
        return query == other.query && kind == other.kind && preset == other.preset &&
               ordering == other.ordering;
    }
    bool operator==(const LibraryPresentationKey&) const = default;
};

} // namespace tamrel
