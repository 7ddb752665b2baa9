#pragma once

#include "scaffold/RowListModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tamrel {

class CleanupModel;

// The six category cards with their figures, and which one filters the list.
class CleanupCategoryRows : public tamrel::RowListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    struct Row {
        QString category;
        QString title;
        QString symbol;
        QString value;
        QString caption;
        int decorativeIndex = 0;
        bool selected = false;
        bool operator==(const Row&) const = default;
    };
    explicit CleanupCategoryRows(QObject* parent = nullptr);
    void update(std::vector<Row> rows) { setRows(std::move(rows)); }
    // Reads the cards of `cleanup` (the rules alone without it); `hasFigures` when the list shows
    // a scan's candidates.
    void read(const CleanupModel* cleanup, bool hasFigures);
};

} // namespace tamrel
