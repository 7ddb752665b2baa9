#pragma once

#include "model/CleanupModel.h"
#include "scaffold/ScreenController.h"
#include "screens/cleanup/CleanupCandidateRows.h"
#include "screens/cleanup/CleanupCategoryRows.h"
#include "screens/cleanup/CleanupPageState.h"
#include "screens/cleanup/CleanupReceiptRows.h"
#include "screens/cleanup/CleanupReview.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <vector>

namespace tamrel {

// The cleanup page: every text and list it shows, read from the cleanup workspace, and its
// controls' actions. Each section's values change with a signal of their own, so a scan's
// progress redraws the progress line and not the list. The application model tells whether the
// Applications folder is connected.
class CleanupController : public tamrel::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("model/CleanupModel.h")
    Q_PROPERTY(tamrel::CleanupModel* cleanup READ cleanup WRITE setCleanup NOTIFY cleanupChanged)
    // Activity.
    Q_PROPERTY(bool busy READ busy NOTIFY activityChanged)
    Q_PROPERTY(bool scanning READ scanning NOTIFY activityChanged)
    Q_PROPERTY(bool preparing READ preparing NOTIFY activityChanged)
    Q_PROPERTY(bool trashing READ trashing NOTIFY activityChanged)
    // Scope.
    Q_PROPERTY(bool scopeAvailable READ scopeAvailable NOTIFY scopeChanged)
    Q_PROPERTY(bool hasRoot READ hasRoot NOTIFY scopeChanged)
    Q_PROPERTY(QString scopeButtonText READ scopeButtonText NOTIFY scopeChanged)
    Q_PROPERTY(QString scopeButtonSymbol READ scopeButtonSymbol NOTIFY scopeChanged)
    Q_PROPERTY(QString scopeLabel READ scopeLabel NOTIFY scopeChanged)
    Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY scopeChanged)
    // Storage.
    Q_PROPERTY(bool hasVolume READ hasVolume NOTIFY storageChanged)
    Q_PROPERTY(QString volumeName READ volumeName NOTIFY storageChanged)
    Q_PROPERTY(QString availableText READ availableText NOTIFY storageChanged)
    Q_PROPERTY(double usage READ usage NOTIFY storageChanged)
    Q_PROPERTY(QString usedText READ usedText NOTIFY storageChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY storageChanged)
    Q_PROPERTY(QString usageValue READ usageValue NOTIFY storageChanged)
    // The running scan.
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
    Q_PROPERTY(QString progressName READ progressName NOTIFY progressChanged)
    Q_PROPERTY(QString progressPath READ progressPath NOTIFY progressChanged)
    // The last scan.
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY summaryChanged)
    // The list is shown: a scan's result, or what a first scan has found so far.
    Q_PROPERTY(bool showsCandidates READ showsCandidates NOTIFY summaryChanged)
    Q_PROPERTY(bool partial READ partial NOTIFY summaryChanged)
    Q_PROPERTY(QString summaryTitle READ summaryTitle NOTIFY summaryChanged)
    Q_PROPERTY(QString summaryTime READ summaryTime NOTIFY summaryChanged)
    Q_PROPERTY(QString summaryFigures READ summaryFigures NOTIFY summaryChanged)
    Q_PROPERTY(QStringList issues READ issues NOTIFY summaryChanged)
    // Messages.
    Q_PROPERTY(QString notice READ notice NOTIFY messagesChanged)
    Q_PROPERTY(QString error READ error NOTIFY messagesChanged)
    // What the last cleanup run did, shown beside the list it changed until the messages move on.
    Q_PROPERTY(QString outcome READ outcome NOTIFY messagesChanged)
    // The candidate list.
    Q_PROPERTY(QString sectionTitle READ sectionTitle NOTIFY listChanged)
    Q_PROPERTY(QString filteredCountText READ filteredCountText NOTIFY listChanged)
    Q_PROPERTY(bool categorySelected READ categorySelected NOTIFY listChanged)
    Q_PROPERTY(bool unusedAppsSelected READ unusedAppsSelected NOTIFY listChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY listChanged)
    Q_PROPERTY(QString selectionText READ selectionText NOTIFY listChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY listChanged)
    Q_PROPERTY(bool hasFiltered READ hasFiltered NOTIFY listChanged)
    Q_PROPERTY(QString emptyListMessage READ emptyListMessage NOTIFY listChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY listChanged)
    Q_PROPERTY(QString pagingText READ pagingText NOTIFY listChanged)
    Q_PROPERTY(bool needsApplications READ needsApplications NOTIFY applicationsChanged)
    Q_PROPERTY(QAbstractItemModel* candidates READ candidates CONSTANT)
    Q_PROPERTY(QAbstractItemModel* categories READ categories CONSTANT)
    Q_PROPERTY(QAbstractItemModel* receipts READ receipts CONSTANT)
    Q_PROPERTY(tamrel::ReviewSheetState* review READ review CONSTANT)

public:
    explicit CleanupController(QObject* parent = nullptr);

    CleanupModel* cleanup() const { return cleanup_; }
    void setCleanup(CleanupModel* cleanup);

    // Where a path is shown in the file manager; tests record the calls.
    std::function<void(const QString&)> revealPath;

    bool busy() const { return activity_.busy; }
    bool scanning() const { return activity_.scanning; }
    bool preparing() const { return activity_.preparing; }
    bool trashing() const { return activity_.trashing; }
    bool scopeAvailable() const { return scope_.scopeAvailable; }
    bool hasRoot() const { return scope_.hasRoot; }
    QString scopeButtonText() const { return scope_.scopeButtonText; }
    QString scopeButtonSymbol() const { return scope_.scopeButtonSymbol; }
    QString scopeLabel() const { return scope_.scopeLabel; }
    QString emptyMessage() const { return scope_.emptyMessage; }
    bool hasVolume() const { return storage_.hasVolume; }
    QString volumeName() const { return storage_.volumeName; }
    QString availableText() const { return storage_.availableText; }
    double usage() const { return storage_.usage; }
    QString usedText() const { return storage_.usedText; }
    QString totalText() const { return storage_.totalText; }
    QString usageValue() const { return storage_.usageValue; }
    QString progressText() const { return progress_.progressText; }
    QString progressName() const { return progress_.progressName; }
    QString progressPath() const { return progress_.progressPath; }
    bool hasReport() const { return summary_.hasReport; }
    bool showsCandidates() const { return summary_.showsCandidates; }
    bool partial() const { return summary_.partial; }
    QString summaryTitle() const { return summary_.summaryTitle; }
    QString summaryTime() const { return summary_.summaryTime; }
    QString summaryFigures() const { return summary_.summaryFigures; }
    QStringList issues() const { return summary_.issues; }
    QString notice() const { return messages_.notice; }
    QString error() const { return messages_.error; }
    QString outcome() const { return outcome_; }
    QString sectionTitle() const { return list_.sectionTitle; }
    QString filteredCountText() const { return list_.filteredCountText; }
    bool categorySelected() const { return list_.categorySelected; }
    bool unusedAppsSelected() const { return list_.unusedAppsSelected; }
    QString searchText() const { return list_.searchText; }
    void setSearchText(const QString& text);
    QString selectionText() const { return list_.selectionText; }
    bool hasSelection() const { return list_.hasSelection; }
    bool hasFiltered() const { return list_.hasFiltered; }
    QString emptyListMessage() const { return list_.emptyListMessage; }
    bool hasMore() const { return list_.hasMore; }
    QString pagingText() const { return list_.pagingText; }
    bool needsApplications() const;
    QAbstractItemModel* candidates() { return &candidates_; }
    QAbstractItemModel* categories() { return &categories_; }
    QAbstractItemModel* receipts() { return &receipts_; }
    ReviewSheetState* review() { return &review_; }

    Q_INVOKABLE void load();
    Q_INVOKABLE void chooseFolder();
    Q_INVOKABLE void scanMac();
    Q_INVOKABLE void rescan();
    Q_INVOKABLE void cancelScan();
    Q_INVOKABLE void toggleCategory(int index);
    Q_INVOKABLE void showAll();
    Q_INVOKABLE void setSelected(const QString& path, bool selected);
    Q_INVOKABLE void selectShown();
    Q_INVOKABLE void clearSelection();
    Q_INVOKABLE void prepareReview();
    Q_INVOKABLE void cancelPreparation();
    Q_INVOKABLE void showMore();
    Q_INVOKABLE void connectApplications();
    Q_INVOKABLE void reveal(const QString& path);
    Q_INVOKABLE void revealReceipt(int index);

signals:
    void cleanupChanged();
    void activityChanged();
    void scopeChanged();
    void storageChanged();
    void progressChanged();
    void summaryChanged();
    void messagesChanged();
    void listChanged();
    void applicationsChanged();
    // A cleanup run is over and its review sheet about to go: `row` is the list's row that the
    // user reviews next (where the first moved item was), -1 when the list is empty.
    void trashFinished(int row);
    // A scan the user asked for (Rescan, a scan of the computer, a location chosen) ended with
    // its report: the one moment a screen reader hears its summary.
    void scanReported();

private:
    void modelSet(AppModel* model) override;
    // Reads every section's values again and signals those that changed.
    void refresh();
    QString applicationsFolder() const;
    void finishTrash();
    void dropOutcome();
    bool startsWork();

    QPointer<CleanupModel> cleanup_;
    std::vector<QMetaObject::Connection> connections_;
    CleanupActivityState activity_;
    CleanupScopeState scope_;
    CleanupStorageState storage_;
    CleanupProgressState progress_;
    CleanupSummaryState summary_;
    CleanupMessagesState messages_;
    CleanupListState list_;
    QString outcome_;        // what the last run moved, until the user's next step
    QString runMessage_;     // what the workspace said of a run as it ended
    int trashFromRow_ = 0;   // the first selected row when a cleanup run began
    bool scanAsked_ = false; // the user asked for the scan that runs or comes
    bool choosing_ = false;  // the user is choosing a location, whose scope scans
    CleanupCandidateRows candidates_;
    CleanupCategoryRows categories_;
    CleanupReceiptRows receipts_;
    CleanupReview review_;
};

} // namespace tamrel
