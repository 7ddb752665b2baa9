#pragma once

#include "scaffold/RowListModel.h"
#include "scaffold/ScreenController.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <cstdint>

namespace tamrel {

class CleanupModel;

// One connected folder as the privacy page lists it.
struct PrivacyFolderRow {
    QString path;
    QString name;
    bool available = false;
    bool operator==(const PrivacyFolderRow&) const = default;
};

class PrivacyFolderRows : public RowListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { PathRole = Qt::UserRole + 1, NameRole, AvailableRole };
    explicit PrivacyFolderRows(QObject* parent = nullptr);
    void update(std::vector<PrivacyFolderRow> rows) { setRows(std::move(rows)); }
};

// One listed scan notice; rows are told apart by their place in the list.
struct ScanNoticeRow {
    int position = 0;
    QString text;
    bool operator==(const ScanNoticeRow&) const = default;
};

class ScanNoticeRows : public RowListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { TextRole = Qt::UserRole + 1 };
    explicit ScanNoticeRows(QObject* parent = nullptr);
    void update(std::vector<ScanNoticeRow> rows) { setRows(std::move(rows)); }
};

// The Privacy & access screen: the connected folders with their access, the cleanup scope, the
// scan notices of the latest scan in pages of 100, and the index's controls. The reset runs in
// the model, whose work happens off the GUI thread; `resetRunning` holds while it does.
// The cleanup scope is the cleanup workspace's when one is set, else the connected folders'.
class PrivacyController : public tamrel::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("model/CleanupModel.h")
    Q_PROPERTY(tamrel::CleanupModel* cleanup READ cleanup WRITE setCleanup NOTIFY cleanupChanged)
    Q_PROPERTY(tamrel::PrivacyFolderRows* folders READ folders CONSTANT)
    Q_PROPERTY(bool hasRoots READ hasRoots NOTIFY foldersChanged)
    Q_PROPERTY(bool hasCleanupLocation READ hasCleanupLocation NOTIFY cleanupScopeChanged)
    Q_PROPERTY(QString cleanupScopeLabel READ cleanupScopeLabel NOTIFY cleanupScopeChanged)
    Q_PROPERTY(
        bool cleanupUsesLibraryAccess READ cleanupUsesLibraryAccess NOTIFY cleanupScopeChanged)
    Q_PROPERTY(bool cleanupBusy READ cleanupBusy NOTIFY cleanupScopeChanged)
    Q_PROPERTY(tamrel::ScanNoticeRows* notices READ notices CONSTANT)
    Q_PROPERTY(int noticeCount READ noticeCount NOTIFY noticesChanged)
    Q_PROPERTY(QString noticesTitle READ noticesTitle NOTIFY noticesChanged)
    Q_PROPERTY(bool hasMoreNotices READ hasMoreNotices NOTIFY noticesChanged)
    Q_PROPERTY(QString noticesShowingText READ noticesShowingText NOTIFY noticesChanged)
    Q_PROPERTY(bool indexing READ indexing NOTIFY indexingChanged)
    Q_PROPERTY(QString indexButtonTitle READ indexButtonTitle NOTIFY indexingChanged)
    Q_PROPERTY(bool resetRunning READ resetRunning NOTIFY resetRunningChanged)
    Q_PROPERTY(QString dataDirectory READ dataDirectory NOTIFY foldersChanged)

public:
    static constexpr std::int64_t kNoticePage = 100;

    explicit PrivacyController(QObject* parent = nullptr);

    CleanupModel* cleanup() const { return cleanup_; }
    void setCleanup(CleanupModel* cleanup);

    PrivacyFolderRows* folders() { return &folders_; }
    bool hasRoots() const;
    bool hasCleanupLocation() const;
    QString cleanupScopeLabel() const;
    bool cleanupUsesLibraryAccess() const;
    bool cleanupBusy() const;
    ScanNoticeRows* notices() { return &notices_; }
    int noticeCount() const;
    QString noticesTitle() const;
    bool hasMoreNotices() const;
    QString noticesShowingText() const;
    bool indexing() const;
    QString indexButtonTitle() const;
    bool resetRunning() const { return resetRunning_; }
    QString dataDirectory() const;
    std::int64_t noticeLimit() const { return noticeLimit_; }

    Q_INVOKABLE void addFolder();
    Q_INVOKABLE void removeFolder(int row);
    Q_INVOKABLE void openCleanup();
    // The page is shown: the cleanup workspace loads (only its first load does anything).
    Q_INVOKABLE void loadCleanup();
    // Drops the location chosen for cleanup alone; the cleanup workspace refuses while busy.
    Q_INVOKABLE void removeCleanupAccess();
    Q_INVOKABLE void loadMoreNotices();
    // Pauses a running scan (the model's toggle), else rescans; reads the state at the press.
    Q_INVOKABLE void rescanOrPause();
    // The confirmed reset: the model empties the index off the GUI thread.
    Q_INVOKABLE void resetIndex();

signals:
    void cleanupChanged();
    void cleanupScopeChanged();
    void foldersChanged();
    void noticesChanged();
    void indexingChanged();
    void resetRunningChanged();

private:
    void modelSet(AppModel* model) override;
    void readFolders();
    void readNotices();
    void indexingMoved();
    QCoro::Task<> runReset();

    PrivacyFolderRows folders_;
    ScanNoticeRows notices_;
    QPointer<CleanupModel> cleanup_;
    std::vector<QMetaObject::Connection> cleanupConnections_;
    std::vector<QString> cleanupRoots_; // the connected folders' scope, without a workspace
    std::int64_t noticeLimit_ = kNoticePage;
    bool resetRunning_ = false;
};

} // namespace tamrel
