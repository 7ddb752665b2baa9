#pragma once

#include "scaffold/ScreenController.h"
#include "views/FileActionOutcome.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tamrel {

// The outcome line of a page that lists files (downloads, evidence, home, the timeline, a
// project's files, connections), over the model's receipts: the rule of the library's bottom bar
// (`FileActionOutcomeLine`).
class FileActionOutcomeWatch : public tamrel::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text NOTIFY told)
    // Whether every review that opens while the page shows is one of its files' (a page whose
    // files' menus are its only way to a review): the watch then follows each as it opens,
    // whichever menu or key asked for it, and the page need not tell `reviewOpening`.
    Q_PROPERTY(bool followsEveryReview MEMBER followsEveryReview_)

public:
    using ScreenController::ScreenController;

    QString text() const { return line_.text(); }

    // A review of a file of the page opens (a rename asked for in its inspector).
    Q_INVOKABLE void reviewOpening();
    // The page shows something else: the line goes.
    Q_INVOKABLE void clear();
    // Another outcome of the page (a project renamed): the line tells it anew.
    Q_INVOKABLE void tell(const QString& text);

signals:
    // The line is to be told: shown anew (a screen reader hears it), or gone.
    void told();

private:
    void modelSet(AppModel* model) override;
    void readReceipts();
    void readProposal();
    const ActionReceipt* newestReceipt() const;

    FileActionOutcomeLine line_;
    bool followsEveryReview_ = false;
};

} // namespace tamrel
