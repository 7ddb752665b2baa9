#pragma once

#include "cleanup/CleanupCategory.h"
#include "model/CleanupOverview.h"
#include "screens/home/HomeCards.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace tamrel {

// One of the four cleanup categories the Home screen shows as a card.
struct HomeCleanupCard {
    CleanupCategory category = CleanupCategory::largeFiles;
    QString title;
    QString symbol;
    int decorativeIndex = 0; // the theme's decorative colour of the card's symbol

    // The four cards in the order the screen shows them.
    static const std::array<HomeCleanupCard, 4>& all();
};

// The large figure of a cleanup card and the line below it.
struct CleanupCardText {
    QString value;
    QString detail;

    bool operator==(const CleanupCardText&) const = default;
};

// Whether the connected folders can be read: none connected, at least one available, or every
// one of them unavailable.
struct FolderReach {
    int connected = 0;
    int available = 0;
    // The library could not be opened, or its index is damaged: no figure can be trusted.
    bool libraryUnavailable = false;

    bool allUnavailable() const { return connected > 0 && available == 0; }
};

// What a card shows for its category's summary (none: no candidates listed) before the first scan
// report (`hasReport` false), while a scan runs, and after: nothing found, or the candidates'
// size and count. Before a report, folders that are connected but all unavailable are said to be
// unavailable, and reachable ones not yet scanned, rather than not connected.
CleanupCardText cleanupCardText(std::optional<CleanupCategorySummary> summary, bool hasReport,
                                bool isScanning, FolderReach folders = {});

// The four cleanup cards with what `overview` last found (none: the workspace is not connected).
std::vector<HomeCardFace> homeCleanupFaces(const CleanupOverview* overview,
                                           FolderReach folders = {});

} // namespace tamrel
