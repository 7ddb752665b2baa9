#pragma once

#include "model/VaultModel.h"
#include "scaffold/RowListModel.h"
#include "scaffold/ScreenController.h"
#include "views/PageWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace tamrel {

// One row of the vault's file list, as the page shows it.
struct VaultFileRow {
    QString id;
    QString name;
    QString detail;
    QString identifier; // "vault-export-" and the upper-case id
    bool divider = false;

    bool operator==(const VaultFileRow&) const = default;
};

// The vault's visible files: the first rows of the paging window, newest first.
class VaultFileRows : public RowListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    explicit VaultFileRows(QObject* parent = nullptr);
    void update(std::vector<VaultFileRow> rows) { setRows(std::move(rows)); }
};

// The vault screen's state over the vault model: the rows of the page's window, the summary
// line, the password card's rule and the review of originals, which the application model runs.
class VaultController : public tamrel::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(tamrel::VaultModel* vault READ vault WRITE setVault NOTIFY vaultChanged)
    Q_PROPERTY(tamrel::VaultFileRows* files READ files CONSTANT)
    Q_PROPERTY(tamrel::PageWindow* page READ page CONSTANT)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY summaryTextChanged)
    Q_PROPERTY(bool applicationActive READ applicationActive NOTIFY applicationActiveChanged)

public:
    static constexpr qint64 kPageSize = 200;

    explicit VaultController(QObject* parent = nullptr);

    VaultModel* vault() const { return vault_; }
    void setVault(VaultModel* vault);
    VaultFileRows* files() { return &files_; }
    PageWindow* page() { return &page_; }
    QString summaryText() const { return summaryText_; }
    // Whether Tamrel is the active application; the password card empties its fields when not.
    bool applicationActive() const;

    Q_INVOKABLE bool canSubmit(bool creating, const QString& password, const QString& confirmation,
                               bool acknowledged) const;
    // Hands every original of the latest import to the application model's Trash review.
    Q_INVOKABLE void reviewOriginals();
    // The export chooser's New Folder: makes `name` inside `parent`; returns why it could not,
    // or empty.
    Q_INVOKABLE QString createFolder(const QString& parent, const QString& name) const;

signals:
    void vaultChanged();
    void summaryTextChanged();
    void applicationActiveChanged();

private:
    void readItems();
    void phaseChanged();

    QPointer<VaultModel> vault_;
    std::vector<QMetaObject::Connection> connections_;
    VaultFileRows files_;
    PageWindow page_;
    QString summaryText_;
};

} // namespace tamrel
