/*
 * Declares the list model for download sources: update replaces the rows, and sources() returns
 * them with their type, which lets HomeController::openSource look up the host of a clicked row.
 */
#pragma once

#include "model/LibrarySummary.h"
#include "scaffold/RowListModel.h"

#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tamrel {

// The top download sources the Home screen lists.
class HomeSourceRows : public tamrel::RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Home screen's controller owns its lists.")

public:
    enum Role { HostRole = Qt::UserRole + 1, NameRole, SymbolRole, CountTextRole };

    explicit HomeSourceRows(QObject* parent = nullptr);

    void update(std::vector<DownloadSourceSummary> sources);
    const std::vector<DownloadSourceSummary>& sources() const {
        return rows<DownloadSourceSummary>();
    }
};

} // namespace tamrel
