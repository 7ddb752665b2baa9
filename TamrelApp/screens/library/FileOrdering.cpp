/*
 * Maps each list ordering to its menu title and back. The reverse lookup compares against title()
 * itself, so the two directions agree; an unlisted enum value reads as "Recently modified".
 */
#include "screens/library/FileOrdering.h"

namespace tamrel {

std::string_view title(FileOrdering ordering) {
    switch (ordering) {
    case FileOrdering::recent:
        return "Recently modified";
    case FileOrdering::name:
        return "Name";
    case FileOrdering::size:
        return "Largest first";
    case FileOrdering::kind:
        return "Kind";
    }
    return "Recently modified";
}

std::optional<FileOrdering> fileOrderingFromTitle(std::string_view text) {
    for (const FileOrdering ordering : kAllFileOrderings)
        if (title(ordering) == text)
            return ordering;
    return std::nullopt;
}

} // namespace tamrel
