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

    using RowListModel::RowListModel;

    void update(std::vector<DownloadSourceSummary> sources);
    const std::vector<DownloadSourceSummary>& sources() const { return sources_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<DownloadSourceSummary> sources_;
};

} // namespace tamrel
