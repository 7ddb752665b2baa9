#pragma once

#include "scaffold/RowListModel.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tamrel {

class CleanupModel;

// The candidate rows the list shows now (the first `visibleLimit` of the filtered candidates),
// with whether each is selected.
class CleanupCandidateRows : public tamrel::RowListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    struct Row {
        QString path;
        QString name;
        QString folder;
        QString reason;
        QString sizeText;
        QString dateText;
        QString symbol;
        bool reviewOnly = false;
        bool selected = false;
        bool last = false;
        bool operator==(const Row&) const = default;
    };
    explicit CleanupCandidateRows(QObject* parent = nullptr);
    void update(std::vector<Row> rows) { setRows(std::move(rows)); }
    // Reads the rows of `cleanup` (none without it).
    void read(const CleanupModel* cleanup);
    // The first selected row, -1 when none is.
    int firstSelected() const;
};

} // namespace tamrel
