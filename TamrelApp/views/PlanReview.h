#pragma once

#include "actions/ActionPlan.h"
#include "scaffold/ScreenController.h"
#include "views/ReviewRowsModel.h"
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
class PlanReview : public tamrel::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool presented READ presented NOTIFY presentedChanged)
    Q_PROPERTY(bool confirming READ confirming NOTIFY confirmingChanged)
    Q_PROPERTY(bool vaultOriginalReview READ vaultOriginalReview NOTIFY vaultOriginalReviewChanged)
    Q_PROPERTY(QString planId READ planId NOTIFY planChanged)
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString title READ title NOTIFY planChanged)
    Q_PROPERTY(QString kind READ kind NOTIFY planChanged)
    Q_PROPERTY(QString explanation READ explanation NOTIFY planChanged)
    Q_PROPERTY(QString vaultNote READ vaultNote CONSTANT)
    Q_PROPERTY(QString countText READ countText NOTIFY planChanged)
    Q_PROPERTY(QString note READ note NOTIFY planChanged)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY planChanged)
    Q_PROPERTY(QAbstractItemModel* rows READ rows CONSTANT)

public:
    explicit PlanReview(QObject* parent = nullptr);

    bool presented() const { return presented_; }
    bool confirming() const { return confirming_; }
    bool vaultOriginalReview() const;
    QString planId() const;
    QString heading() const { return kReviewTitle; }
    QString title() const;
    QString kind() const { return reviewKindName(kind_); }
    QString explanation() const { return reviewTexts(kind_).explanation; }
    QString vaultNote() const { return kVaultOriginalNote; }
    QString countText() const;
    QString note() const { return reviewTexts(kind_).note; }
    QString confirmLabel() const { return reviewTexts(kind_).confirmLabel; }
    QAbstractItemModel* rows() { return &rows_; }

    // Hands the shown plan to the model for execution and closes the sheet when the model is done
    // (unless a newer plan has replaced the review meanwhile). Ignored while one runs.
    Q_INVOKABLE void confirm();
    // Drops the plan and closes the sheet; ignored while a confirmation runs.
    Q_INVOKABLE void cancel();
    // The sheet went away by other means (the Escape key, the window): same as cancel.
    Q_INVOKABLE void dismissed();

signals:
    void presentedChanged();
    void confirmingChanged();
    void vaultOriginalReviewChanged();
    void planChanged();

private:
    void modelSet(AppModel* model) override;
    void proposedPlanChanged();
    void show(const ActionPlan& plan);
    void close();
    void setPresented(bool presented);
    void setConfirming(bool confirming);

    std::optional<ActionPlan> plan_;
    ReviewKind kind_ = ReviewKind::general;
    ReviewRowsModel rows_;
    bool presented_ = false;
    bool confirming_ = false;
    // Counts the reviews shown, so a confirmation that returns after its review was replaced
    // touches nothing.
    std::uint64_t reviewGeneration_ = 0;
};

} // namespace tamrel
