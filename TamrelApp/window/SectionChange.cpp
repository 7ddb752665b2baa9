#include "window/SectionChange.h"

namespace tamrel {

bool sectionChangeKeepsSelection(AppSection from, AppSection to) {
    if (from == to)
        return true;
    // Activity's plans act on the library's selection, and its way back to the library returns
    // to it.
    if (to == AppSection::files)
        return from == AppSection::activity;
    return from == AppSection::files && (to == AppSection::activity || to == AppSection::graph);
}

bool sectionShowsSearchText(AppSection section) {
    return section == AppSection::files;
}

} // namespace tamrel
