#pragma once

#include "model/AppSection.h"

namespace tamrel {

// A page shows no state it does not apply. A selection belongs to the page it was made on, so a
// move to another section lets go of it, except where a page acts on the library's selection by
// design (Activity plans for the files selected in the library, and hands them back to it;
// Connections starts from the library's selected file). A file clicked in a project or on the
// timeline does not follow into the library: what shows a file there selects it once the library
// is the section.
bool sectionChangeKeepsSelection(AppSection from, AppSection to);

// The search text is the library's: the header shows it only there, and keeps it for the
// library's return.
bool sectionShowsSearchText(AppSection section);

} // namespace tamrel
