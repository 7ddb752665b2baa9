#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <vector>

namespace tamrel {

// What the file context menu needs to know, read from the model when the menu opens.
struct FileMenuFacts {
    bool hasText = false;          // the file's extracted text is not empty
    bool isSelected = false;       // the multiple selection holds the file's path
    std::size_t selectionSize = 0; // paths in the multiple selection
    bool isCopyingText = false;    // a text copy is running
    QStringList spaceNames;        // the projects, in the model's order
};

struct FileMenuEntry {
    enum class Action {
        open,
        reveal,
        inspect,
        copyPath,
        copyText,
        copySelectedText,
        addToSpace,
        reviewTrash,
    };
    Action action;
    QString label;
    QString symbol;
    bool enabled = true;
    bool destructive = false;
    bool dividerBefore = false;
    QStringList submenu; // labels of the submenu's items, verbatim
};

// The menu of one file, in order, with only the entries present for these facts.
std::vector<FileMenuEntry> fileMenuEntries(const FileMenuFacts& facts);

} // namespace tamrel
