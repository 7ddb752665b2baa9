#pragma once

#include "actions/ActionReceipt.h"
#include "index/LibraryRecord.h"
#include "scaffold/RowListModel.h"
#include "scaffold/ScreenController.h"
#include "views/PageWindow.h"

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tamrel {

// One receipt as its card shows it.
struct ReceiptRow {
    QString id;
    QString title;
    QString detail;
    QString recovery;
    QString error;
    QStringList paths;
    bool undone = false;
    bool canUndo = false;
    bool undoing = false;

    bool operator==(const ReceiptRow&) const = default;
};

class ReceiptRows : public tamrel::RowListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The activity screen owns its receipts.")

public:
    explicit ReceiptRows(QObject* parent = nullptr);
    void update(std::vector<ReceiptRow> rows) { setRows(std::move(rows)); }
    const std::vector<ReceiptRow>& receipts() const { return rows<ReceiptRow>(); }
};

// The agent and activity screen: a typed instruction about the library's selection becomes a
// plan for the review sheet (the model decides what it understands), and the receipts of
// executed plans are listed newest first with their paths and an undo.
class ActivityController : public tamrel::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString instruction READ instruction WRITE setInstruction NOTIFY instructionChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(QString selectionText READ selectionText NOTIFY selectionChanged)
    Q_PROPERTY(QStringList selectedPaths READ selectedPaths NOTIFY selectionChanged)
    Q_PROPERTY(bool canCreatePlan READ canCreatePlan NOTIFY selectionChanged)
    Q_PROPERTY(bool hasReceipts READ hasReceipts NOTIFY receiptsChanged)
    Q_PROPERTY(tamrel::ReceiptRows* receipts READ receipts CONSTANT)
    Q_PROPERTY(tamrel::PageWindow* historyPage READ historyPage CONSTANT)

public:
    explicit ActivityController(QObject* parent = nullptr);

    QString instruction() const { return instruction_; }
    void setInstruction(const QString& instruction);
    int selectedCount() const { return static_cast<int>(selected_.size()); }
    QString selectionText() const;
    QStringList selectedPaths() const;
    bool canCreatePlan() const;
    bool hasReceipts() const;
    ReceiptRows* receipts() { return &receipts_; }
    PageWindow* historyPage() { return &historyPage_; }

    // The instruction as typed goes to the model, which trims it; the text stays.
    Q_INVOKABLE void createPlan();
    Q_INVOKABLE void selectInLibrary();
    // Undoes the receipt `id`; ignored while its undo is running or once it is undone.
    Q_INVOKABLE void undo(const QString& id);

signals:
    void instructionChanged();
    void selectionChanged();
    void receiptsChanged();

private:
    void modelSet(AppModel* model) override;
    void readSelection();
    void readReceipts();

    QString instruction_;
    std::vector<LibraryRecord> selected_;
    ReceiptRows receipts_;
    PageWindow historyPage_;
};

} // namespace tamrel
