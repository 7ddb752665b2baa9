#pragma once

#include "index/FileKind.h"
#include "model/LibrarySummary.h"
#include "screens/home/HomeCards.h"

#include <QColor>
#include <QString>
#include <vector>

namespace tamrel {

// One library category the Home screen shows as a folder card. The title is its identity.
struct HomeCategory {
    QString title;
    FileKind kind = FileKind::other;
    QString symbol; // a symbol name of the symbol table
    QColor tint;    // the category's own colour; cards take theirs from the theme instead

    // The six categories, in the order the screen shows them.
    static const std::vector<HomeCategory>& all();

    // The position in the theme's six decorative colours that gives a category with this title
    // its colour: its position in all(), else 0.
    static int decorativeIndex(const QString& title);
};

// The six folder cards with each category's size and file count from `summary` (none: an empty
// library).
std::vector<HomeCardFace> homeCategoryFaces(const LibrarySummary* summary);

} // namespace tamrel
