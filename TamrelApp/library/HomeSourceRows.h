/*
 * Declares a flat, read-only list model over a private copy of download sources. QML gets its
 * values through the named roles and its length through the count property.
 */
#pragma once

#include "library/LibrarySummary.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tamrel {

// The top download sources the Home screen lists.
class HomeSourceRows : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Home screen's controller owns its lists.")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { HostRole = Qt::UserRole + 1, NameRole, SymbolRole, CountTextRole };

    // Inputs longer than this are cut; shorter ones are shown whole.
    static constexpr std::size_t kShown = 4;

    using QAbstractListModel::QAbstractListModel;

    // Shows the first kShown of `sources`.
    void update(const std::vector<DownloadSourceSummary>& sources);
    // Gives C++ callers the rows as they are shown, after the cut.
    const std::vector<DownloadSourceSummary>& sources() const { return sources_; }
    int count() const { return static_cast<int>(sources_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    // Replaced as a whole by update(), between the begin and end of a model reset.
    std::vector<DownloadSourceSummary> sources_;
};

} // namespace tamrel
