#pragma once

#include "cleanup/CleanupCategory.h"

#include <QObject>
#include <cstdint>
#include <optional>

namespace tamrel {

// The candidates of one cleanup category: how many and their total size.
struct CleanupCategorySummary {
    std::int64_t count = 0;
    std::int64_t bytes = 0;

    bool operator==(const CleanupCategorySummary&) const = default;
};

// What the Home screen reads of the cleanup workspace, and the one thing it writes: the category
// the workspace filters by. The workspace's model implements it; without one the Home screen
// shows the cleanup as not connected.
class CleanupOverview : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The summary of a category's current candidates; none when the category has none listed.
    virtual std::optional<CleanupCategorySummary> summary(CleanupCategory category) const = 0;
    // Whether a scan of the current scope has finished and left a report.
    virtual bool hasReport() const = 0;
    virtual bool isScanning() const = 0;
    // Filters the workspace's candidates by `category` (none: every category), refiltering also
    // when the value does not change.
    virtual void selectCategory(std::optional<CleanupCategory> category) = 0;

signals:
    // Any of the values above changed.
    void overviewChanged();
};

} // namespace tamrel
