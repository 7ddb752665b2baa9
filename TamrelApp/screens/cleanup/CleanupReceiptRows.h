#pragma once

#include "scaffold/RowListModel.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tamrel {

class CleanupModel;

// The five newest receipts of the cleanup history.
class CleanupReceiptRows : public tamrel::RowListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    struct Row {
        QString id;
        QString header;
        QString dateText;
        QString error;
        QStringList paths;
        bool operator==(const Row&) const = default;
    };
    explicit CleanupReceiptRows(QObject* parent = nullptr);
    void update(std::vector<Row> rows) { setRows(std::move(rows)); }
    // Reads the receipts of `cleanup` (none without it).
    void read(const CleanupModel* cleanup);
};

} // namespace tamrel
