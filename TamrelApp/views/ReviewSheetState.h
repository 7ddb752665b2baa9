#pragma once

#include "scaffold/ScreenController.h"
#include "views/ReviewRowsModel.h"

#include <QAbstractItemModel>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tamrel {

// What the shared review sheet shows and what its buttons do, whichever plan it reviews: a
// file-action plan of the application model, or a cleanup plan of the cleanup workspace. The
// sheet is open while `presented`; while `confirming` it cannot be cancelled.
class ReviewSheetState : public tamrel::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A review of a particular kind of plan provides it.")
    Q_PROPERTY(bool presented READ presented NOTIFY presentedChanged)
    Q_PROPERTY(bool confirming READ confirming NOTIFY confirmingChanged)
    Q_PROPERTY(bool vaultOriginalReview READ vaultOriginalReview NOTIFY vaultOriginalReviewChanged)
    Q_PROPERTY(QString planId READ planId NOTIFY planChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY planChanged)
    Q_PROPERTY(QString title READ title NOTIFY planChanged)
    Q_PROPERTY(QString kind READ kind NOTIFY planChanged)
    Q_PROPERTY(QString explanation READ explanation NOTIFY planChanged)
    Q_PROPERTY(QString warnings READ warnings NOTIFY planChanged)
    Q_PROPERTY(QString vaultNote READ vaultNote CONSTANT)
    Q_PROPERTY(QString countText READ countText NOTIFY planChanged)
    Q_PROPERTY(QString note READ note NOTIFY planChanged)
    Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY planChanged)
    Q_PROPERTY(QString confirmName READ confirmName CONSTANT)
    Q_PROPERTY(QAbstractItemModel* rows READ rows CONSTANT)

public:
    using ScreenController::ScreenController;

    bool presented() const { return presented_; }
    bool confirming() const { return confirming_; }
    virtual bool vaultOriginalReview() const { return false; }
    virtual QString planId() const = 0;
    virtual QString heading() const = 0;
    virtual QString title() const = 0;
    virtual QString kind() const = 0;
    virtual QString explanation() const = 0;
    // Cautions for what the plan holds, one paragraph each; empty when there are none.
    virtual QString warnings() const { return {}; }
    virtual QString vaultNote() const { return {}; }
    virtual QString countText() const = 0;
    virtual QString note() const = 0;
    virtual QString confirmLabel() const = 0;
    // The confirm button's identifier.
    virtual QString confirmName() const { return QStringLiteral("confirm-file-action"); }
    QAbstractItemModel* rows() { return &rows_; }

    Q_INVOKABLE virtual void confirm() = 0;
    Q_INVOKABLE virtual void cancel() = 0;
    // The sheet went away by other means (the Escape key, the window).
    Q_INVOKABLE virtual void dismissed() = 0;

signals:
    void presentedChanged();
    void confirmingChanged();
    void vaultOriginalReviewChanged();
    void planChanged();

protected:
    void setPresented(bool presented) {
        if (presented_ == presented)
            return;
        presented_ = presented;
        emit presentedChanged();
    }
    void setConfirming(bool confirming) {
        if (confirming_ == confirming)
            return;
        confirming_ = confirming;
        emit confirmingChanged();
    }

    ReviewRowsModel rows_;

private:
    bool presented_ = false;
    bool confirming_ = false;
};

} // namespace tamrel
