/*
 * Builds a file's menu in a fixed order: four entries that every file gets, then those its facts
 * allow, and the move to the Trash last.
 */
#include "views/FileMenuEntries.h"

#include "views/FileViewTexts.h"

namespace tamrel {

std::vector<FileMenuEntry> fileMenuEntries(const FileMenuFacts& facts) {
    using Action = FileMenuEntry::Action;
    using namespace fileViewTexts;
    std::vector<FileMenuEntry> entries = {
        {Action::open, kOpen, "arrow.up.forward.square"},
        {Action::reveal, kShowInFiles, "folder"},
        {Action::inspect, kInspect, "sidebar.right"},
        {Action::copyPath, kCopyPath, "doc.on.doc"},
    };
    if (facts.hasText)
        entries.push_back({Action::copyText, kCopyText, "text.viewfinder"});
    // Offered only from a file inside a selection of two or more. With three files selected, the
    // menu of a fourth leaves it out, as the selection is not about that file.
    if (facts.isSelected && facts.selectionSize >= 2)
        entries.push_back(
            {Action::copySelectedText, kCopySelectedText, "doc.on.doc", !facts.isCopyingText});
    // Without projects the entry is left out, since its submenu would be empty.
    if (!facts.spaceNames.isEmpty()) {
        FileMenuEntry spaces{Action::addToSpace, kAddToSpace, {}};
        spaces.submenu = facts.spaceNames;
        entries.push_back(spaces);
    }
    FileMenuEntry trash{Action::reviewTrash, QString::fromUtf8(kReviewTrash), "trash"};
    trash.destructive = true;
    trash.dividerBefore = true;
    entries.push_back(trash);
    return entries;
}

} // namespace tamrel
