#include "window/SectionChange.h"

namespace tamrel {

bool sectionChangeKeepsSelection(AppSection from, AppSection to) {
    if (from == to || to == AppSection::files)
        return true;
    return from == AppSection::files && (to == AppSection::activity || to == AppSection::graph);
}

bool sectionShowsSearchText(AppSection section) {
    return section == AppSection::files;
}

} // namespace tamrel
