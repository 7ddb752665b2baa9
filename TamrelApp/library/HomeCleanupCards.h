#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace tamrel {

class CleanupOverview;

// The four cleanup cards of the Home screen with what the cleanup workspace last found.
class HomeCleanupCards : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Home screen's controller owns its cards.")

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        SymbolRole,
        DecorativeIndexRole,
        ValueRole,
        DetailRole,
    };

    using QAbstractListModel::QAbstractListModel;

    // Reads the figures again from `overview` (none: the workspace is not connected).
    void update(const CleanupOverview* overview);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<std::pair<QString, QString>> texts_ = std::vector<std::pair<QString, QString>>(4);
};

} // namespace tamrel
