#pragma once

#include "model/CleanupModel.h"
#include "scaffold/RowListModel.h"
#include "scaffold/ScreenController.h"
#include "views/ReviewSheetState.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace tamrel {

// The candidate rows the list shows now (the first `visibleLimit` of the filtered candidates).
class CleanupCandidateRows : public tamrel::RowListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    struct Row {
        QString path;
        QString name;
        QString folder;
        QString reason;
        QString sizeText;
        QString dateText;
        QString symbol;
        bool reviewOnly = false;
        bool selected = false;
        bool last = false;
        bool operator==(const Row&) const = default;
    };
    explicit CleanupCandidateRows(QObject* parent = nullptr);
    void update(std::vector<Row> rows) { setRows(std::move(rows)); }
};

// The six category cards.
class CleanupCategoryRows : public tamrel::RowListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    struct Row {
        QString category;
        QString title;
        QString symbol;
        QString value;
        QString caption;
        int decorativeIndex = 0;
        bool selected = false;
        bool operator==(const Row&) const = default;
    };
    explicit CleanupCategoryRows(QObject* parent = nullptr);
    void update(std::vector<Row> rows) { setRows(std::move(rows)); }
};

// The five newest receipts.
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
};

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

private:
    void reviewChanged();

    QPointer<CleanupModel> cleanup_;
    QMetaObject::Connection connection_;
    std::optional<CleanupPlan> plan_;
    std::uint64_t reviewGeneration_ = 0;
};

// The cleanup page: every text and list it shows, read from the cleanup workspace, and its
// controls' actions. The application model tells whether the Applications folder is connected.
class CleanupController : public tamrel::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("model/CleanupModel.h")
    Q_PROPERTY(tamrel::CleanupModel* cleanup READ cleanup WRITE setCleanup NOTIFY cleanupChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY viewChanged)
    Q_PROPERTY(bool scanning READ scanning NOTIFY viewChanged)
    Q_PROPERTY(bool preparing READ preparing NOTIFY viewChanged)
    Q_PROPERTY(bool trashing READ trashing NOTIFY viewChanged)
    Q_PROPERTY(bool scopeAvailable READ scopeAvailable NOTIFY viewChanged)
    Q_PROPERTY(bool hasRoot READ hasRoot NOTIFY viewChanged)
    Q_PROPERTY(bool hasReport READ hasReport NOTIFY viewChanged)
    Q_PROPERTY(QString scopeButtonText READ scopeButtonText NOTIFY viewChanged)
    Q_PROPERTY(QString scopeButtonSymbol READ scopeButtonSymbol NOTIFY viewChanged)
    Q_PROPERTY(QString scopeLabel READ scopeLabel NOTIFY viewChanged)
    Q_PROPERTY(bool hasVolume READ hasVolume NOTIFY viewChanged)
    Q_PROPERTY(QString volumeName READ volumeName NOTIFY viewChanged)
    Q_PROPERTY(QString availableText READ availableText NOTIFY viewChanged)
    Q_PROPERTY(double usage READ usage NOTIFY viewChanged)
    Q_PROPERTY(QString usedText READ usedText NOTIFY viewChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY viewChanged)
    Q_PROPERTY(QString usageValue READ usageValue NOTIFY viewChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY viewChanged)
    Q_PROPERTY(QString progressName READ progressName NOTIFY viewChanged)
    Q_PROPERTY(QString progressPath READ progressPath NOTIFY viewChanged)
    Q_PROPERTY(bool partial READ partial NOTIFY viewChanged)
    Q_PROPERTY(QString summaryTitle READ summaryTitle NOTIFY viewChanged)
    Q_PROPERTY(QString summaryTime READ summaryTime NOTIFY viewChanged)
    Q_PROPERTY(QString summaryFigures READ summaryFigures NOTIFY viewChanged)
    Q_PROPERTY(QStringList issues READ issues NOTIFY viewChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY viewChanged)
    Q_PROPERTY(QString error READ error NOTIFY viewChanged)
    Q_PROPERTY(QString sectionTitle READ sectionTitle NOTIFY viewChanged)
    Q_PROPERTY(QString filteredCountText READ filteredCountText NOTIFY viewChanged)
    Q_PROPERTY(bool categorySelected READ categorySelected NOTIFY viewChanged)
    Q_PROPERTY(bool unusedAppsSelected READ unusedAppsSelected NOTIFY viewChanged)
    Q_PROPERTY(bool needsApplications READ needsApplications NOTIFY viewChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY viewChanged)
    Q_PROPERTY(QString selectionText READ selectionText NOTIFY viewChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY viewChanged)
    Q_PROPERTY(bool hasFiltered READ hasFiltered NOTIFY viewChanged)
    Q_PROPERTY(QString emptyListMessage READ emptyListMessage NOTIFY viewChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY viewChanged)
    Q_PROPERTY(QString pagingText READ pagingText NOTIFY viewChanged)
    Q_PROPERTY(QAbstractItemModel* candidates READ candidates CONSTANT)
    Q_PROPERTY(QAbstractItemModel* categories READ categories CONSTANT)
    Q_PROPERTY(QAbstractItemModel* receipts READ receipts CONSTANT)
    Q_PROPERTY(tamrel::ReviewSheetState* review READ review CONSTANT)
    // The list is shown: a scan's result, or what a first scan has found so far.
    Q_PROPERTY(bool showsCandidates READ showsCandidates NOTIFY viewChanged)

public:
    explicit CleanupController(QObject* parent = nullptr);

    CleanupModel* cleanup() const { return cleanup_; }
    void setCleanup(CleanupModel* cleanup);

    // Where a path is shown in the file manager; tests record the calls.
    std::function<void(const QString&)> revealPath;

    bool busy() const;
    bool scanning() const;
    bool preparing() const;
    bool trashing() const;
    bool scopeAvailable() const;
    bool hasRoot() const;
    bool hasReport() const;
    bool showsCandidates() const;
    QString scopeButtonText() const;
    QString scopeButtonSymbol() const;
    QString scopeLabel() const;
    bool hasVolume() const;
    QString volumeName() const;
    QString availableText() const;
    double usage() const;
    QString usedText() const;
    QString totalText() const;
    QString usageValue() const;
    QString progressText() const;
    QString progressName() const;
    QString progressPath() const;
    bool partial() const;
    QString summaryTitle() const;
    QString summaryTime() const;
    QString summaryFigures() const;
    QStringList issues() const;
    QString notice() const;
    QString error() const;
    QString sectionTitle() const;
    QString filteredCountText() const;
    bool categorySelected() const;
    bool unusedAppsSelected() const;
    bool needsApplications() const;
    QString searchText() const;
    void setSearchText(const QString& text);
    QString selectionText() const;
    bool hasSelection() const;
    bool hasFiltered() const;
    QString emptyListMessage() const;
    bool hasMore() const;
    QString pagingText() const;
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
    void viewChanged();

private:
    void modelSet(AppModel* model) override;
    void readRows();
    void readCategories();
    void readReceipts();
    QString applicationsFolder() const;

    QPointer<CleanupModel> cleanup_;
    std::vector<QMetaObject::Connection> connections_;
    CleanupCandidateRows candidates_;
    CleanupCategoryRows categories_;
    CleanupReceiptRows receipts_;
    CleanupReview review_;
};

} // namespace tamrel
