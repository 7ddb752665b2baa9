#pragma once

#include "actions/ActionPlan.h"
#include "views/ReviewRowsModel.h"
#include "views/ReviewSheetState.h"
#include "views/ReviewTexts.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <cstdint>
#include <optional>

namespace tamrel {

class AppModel;

// The review sheet's state: which plan it shows and whether it is open. The sheet opens when
// the model proposes a plan and shows that plan, fixed, until it closes; a plan with another id
// replaces the review (its confirmation state starts afresh). While a confirmation runs the sheet
// stays open and cannot be cancelled: the model has already taken the plan off review, and a
// cancel would claim to stop what it cannot.
class PlanReview : public tamrel::ReviewSheetState {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit PlanReview(QObject* parent = nullptr);

    bool vaultOriginalReview() const override;
    QString planId() const override;
    QString heading() const override { return kReviewTitle; }
    QString title() const override;
    QString kind() const override { return reviewKindName(kind_); }
    QString explanation() const override { return reviewTexts(kind_).explanation; }
    QString vaultNote() const override { return kVaultOriginalNote; }
    QString countText() const override;
    QString note() const override { return reviewTexts(kind_).note; }
    QString confirmLabel() const override { return reviewTexts(kind_).confirmLabel; }

    // Hands the shown plan to the model for execution and closes the sheet when the model is done
    // (unless a newer plan has replaced the review meanwhile). Ignored while one runs.
    void confirm() override;
    // Drops the plan and closes the sheet; ignored while a confirmation runs.
    void cancel() override;
    // The sheet went away by other means (the Escape key, the window): same as cancel.
    void dismissed() override;

private:
    void modelSet(AppModel* model) override;
    void proposedPlanChanged();
    void show(const ActionPlan& plan);
    void close();

    std::optional<ActionPlan> plan_;
    ReviewKind kind_ = ReviewKind::general;
    // Counts the reviews shown, so a confirmation that returns after its review was replaced
    // touches nothing.
    std::uint64_t reviewGeneration_ = 0;
};

} // namespace tamrel
