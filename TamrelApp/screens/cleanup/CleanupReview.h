#pragma once

#include "cleanup/CleanupPlan.h"
#include "views/ReviewSheetState.h"

#include <QMetaObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <optional>

namespace tamrel {

class CleanupModel;

// The cleanup plan under review, shown by the shared review sheet. It opens when the workspace
// publishes a plan; confirming hands that plan back and keeps the sheet up, without a way to
// cancel, until the move is over.
class CleanupReview : public tamrel::ReviewSheetState {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit CleanupReview(QObject* parent = nullptr);

    void setCleanup(CleanupModel* cleanup);

    QString planId() const override;
    QString heading() const override;
    QString title() const override;
    QString kind() const override { return QStringLiteral("cleanup"); }
    QString explanation() const override;
    QString warnings() const override;
    QString countText() const override;
    QString note() const override;
    QString confirmLabel() const override;
    QString confirmName() const override { return QStringLiteral("cleanup-confirm-trash"); }

    void confirm() override;
    void cancel() override;
    void dismissed() override;

signals:
    // A confirmed plan's run is over; the sheet goes right after.
    void runFinished();

private:
    void reviewChanged();

    QPointer<CleanupModel> cleanup_;
    QMetaObject::Connection connection_;
    std::optional<CleanupPlan> plan_;
    std::uint64_t reviewGeneration_ = 0;
};

} // namespace tamrel
