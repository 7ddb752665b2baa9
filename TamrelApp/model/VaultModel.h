#pragma once

#include "model/Clock.h"
#include "model/VaultImportedOriginal.h"
#include "vault/VaultItem.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace tamrel {

class SerialExecutor;
class VaultLockSignals;
class VaultStore;

// The application's side of the vault: it owns the one store, publishes the phase the vault
// screen shows, keeps the decrypted listing only while unlocked and locks itself after five idle
// minutes, when the user leaves Tamrel, when the computer sleeps or the session changes, and
// when the window closes.
//
// Every store call runs on one worker thread of its own, first in, first out: the store is not
// safe to share, and the order makes a lock run after an unlock still in flight. Results come
// back to the main thread and apply only while `generation` (which only a lock raises) is the one
// the call started under.
//
// File choosers are shown by the view: the model asks for one with a fresh token (`panel`,
// `panelToken`) and takes only the answer that carries the current token, so a lock closes an
// open chooser and a late answer does nothing.
class VaultModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool busy READ isBusy NOTIFY busyChanged)
    Q_PROPERTY(QString activity READ activity NOTIFY activityChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)
    Q_PROPERTY(QString lockReason READ lockReason NOTIFY lockReasonChanged)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemsChanged)
    Q_PROPERTY(qint64 totalSize READ totalSize NOTIFY itemsChanged)
    Q_PROPERTY(int importedOriginalCount READ importedOriginalCount NOTIFY importedOriginalsChanged)
    Q_PROPERTY(Panel panel READ panel NOTIFY panelChanged)
    Q_PROPERTY(int panelToken READ panelToken NOTIFY panelChanged)
    Q_PROPERTY(QString panelFilename READ panelFilename NOTIFY panelChanged)
    Q_PROPERTY(QString panelError READ panelError NOTIFY panelErrorChanged)
    Q_PROPERTY(bool reopenMayHelp READ reopenMayHelp NOTIFY phaseChanged)

public:
    enum class Phase { Loading, NotCreated, Locked, Unlocked, Unavailable };
    Q_ENUM(Phase)
    enum class Panel { None, ImportFiles, ExportCopy };
    Q_ENUM(Panel)

    // Idle checks run this often; the vault locks once this much time passed without input.
    static constexpr int kIdleCheckMilliseconds = 15'000;
    static constexpr double kIdleLimitSeconds = 300;
    // Waits between attempts when another process holds the vault busy at start.
    static constexpr double kBusyRetryDelays[] = {0.2, 0.5, 1, 2};

    // Takes the store (locked, untouched) and the clock idle time is measured on. Counts input
    // events of the whole application when one exists.
    VaultModel(std::unique_ptr<VaultStore> store, std::shared_ptr<Clock> clock,
               QObject* parent = nullptr);
    ~VaultModel() override;

    Phase phase() const { return phase_; }
    bool isBusy() const { return busy_; }
    QString activity() const { return activity_; }
    QString errorMessage() const { return errorMessage_; }
    QString notice() const { return notice_; }
    QString lockReason() const { return lockReason_; }
    // Newest first; empty unless unlocked.
    const std::vector<VaultItem>& items() const { return items_; }
    int itemCount() const { return static_cast<int>(items_.size()); }
    qint64 totalSize() const;
    // The originals the latest import encrypted; empty unless unlocked.
    const std::vector<VaultImportedOriginal>& importedOriginals() const {
        return importedOriginals_;
    }
    int importedOriginalCount() const { return static_cast<int>(importedOriginals_.size()); }
    Panel panel() const { return panel_; }
    int panelToken() const { return panelToken_; }
    // The name the export chooser's filename field starts with.
    QString panelFilename() const { return panelFilename_; }
    // Why the export chooser's last answer was refused; the chooser stays open to say so.
    QString panelError() const { return panelError_; }
    std::uint64_t generation() const { return generation_; }
    // Whether starting Tamrel again may open a vault that is unavailable: yes when another
    // process held it or the system failed, no while its storage is not as the vault made it.
    bool reopenMayHelp() const { return reopenMayHelp_; }
    VaultStore& store() const { return *store_; }

    // Called by every effective lock; the shell withdraws a pending review of originals.
    std::function<void()> onLock;

    // Listens to `source` (may be null) for leaving Tamrel, sleep and session changes.
    void setLockSignals(VaultLockSignals* source);

    // Reads the store's status once for the model's life; nothing while the vault is held closed.
    QCoro::Task<> load();
    // While this Tamrel may not use its data folder (another Tamrel holds it), the vault stays
    // closed and says `reason`, and nothing of its folder is read or written.
    void holdClosed(const QString& reason);
    // The data folder is this Tamrel's now: the vault opens as it would have at start, at once
    // when its page asked for it meanwhile.
    void release();
    Q_INVOKABLE void loadStatus() { load(); }

    // Creates the vault or unlocks it with `password`, which is neither kept nor logged.
    QCoro::Task<> authenticate(QString password, bool creating);
    Q_INVOKABLE void submitPassword(const QString& password, bool creating);

    // Locks at once when unlocked or while an operation runs; else does nothing.
    void lock(const std::optional<QString>& reason);
    Q_INVOKABLE void lockNow() { lock(std::nullopt); }

    // Asks the view for the import chooser, or the export chooser for item `id`.
    Q_INVOKABLE void chooseFiles();
    Q_INVOKABLE void exportItem(const QString& id);
    // The chooser's answers; an answer whose token is not the current one is ignored.
    Q_INVOKABLE void answerImport(int token, const QStringList& paths);
    Q_INVOKABLE void answerExport(int token, const QString& folder, const QString& filename);
    Q_INVOKABLE void cancelPanel(int token);

    // Encrypts copies of `paths` one after another.
    QCoro::Task<> importFiles(std::vector<std::string> paths);
    // Writes a decrypted copy of `item` to `destination`, never replacing a file.
    // `folder` is where the copy goes, as the user chose it, for the notice.
    QCoro::Task<> exportCopy(VaultItem item, std::string destination, QString folder);

    // Counts as user activity (input, or the end of an operation).
    void noteActivity();
    // The idle check the timer runs: locks when unlocked and idle for the limit or longer.
    void checkIdle();

signals:
    void phaseChanged();
    void busyChanged();
    void activityChanged();
    void errorMessageChanged();
    void noticeChanged();
    void lockReasonChanged();
    void itemsChanged();
    void importedOriginalsChanged();
    void panelChanged();
    void panelErrorChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> lockTask(std::uint64_t generation);
    void openPanel(Panel panel, QString filename, QString itemId);
    void closePanel();
    void setPanelError(QString error);
    void setPhase(Phase phase);
    void becomeUnavailable(const QString& failure, bool reopenMayHelp);
    void setBusy(bool busy);
    void setActivity(const QString& text);
    void setErrorMessage(const QString& text);
    void setNotice(const QString& text);
    void setLockReason(const QString& text);
    void setItems(std::vector<VaultItem> items);
    void setImportedOriginals(std::vector<VaultImportedOriginal> originals);
    void finishOperation();

    std::shared_ptr<VaultStore> store_;
    std::shared_ptr<Clock> clock_;
    std::unique_ptr<SerialExecutor> worker_;
    Phase phase_ = Phase::Loading;
    bool busy_ = false;
    QString activity_;
    QString errorMessage_;
    QString notice_;
    QString lockReason_;
    std::vector<VaultItem> items_;
    std::vector<VaultImportedOriginal> importedOriginals_;
    std::uint64_t generation_ = 0;
    bool loaded_ = false;
    bool heldClosed_ = false;
    bool loadAskedWhileHeld_ = false;
    bool reopenMayHelp_ = true;
    Panel panel_ = Panel::None;
    int panelToken_ = 0;
    int nextPanelToken_ = 0;
    QString panelFilename_;
    QString panelItemId_;
    QString panelError_;
    double lastActivity_ = 0; // uptime seconds
    QTimer idleTimer_;
    std::shared_ptr<std::stop_source> operationStop_;
    QPointer<VaultLockSignals> lockSignals_;
    std::vector<QMetaObject::Connection> lockConnections_;
};

// What the vault says, in one place.
namespace vaulttexts {
inline const QString kIdle = QStringLiteral("Locked after 5 minutes of inactivity.");
inline const QString kLeft = QStringLiteral("Locked when you left Tamrel.");
inline const QString kSleep =
    QStringLiteral("Locked when your computer went to sleep or changed sessions.");
inline const QString kWindowClosed = QStringLiteral("Locked when the window closed.");
inline const QString kCreating = QStringLiteral("Creating your encrypted vault…");
inline const QString kUnlocking = QStringLiteral("Unlocking your vault…");
inline const QString kLocking = QStringLiteral("Locking vault…");
inline const QString kExporting = QStringLiteral("Exporting decrypted copy…");
inline const QString kExported =
    QStringLiteral("Decrypted copy exported. It is readable outside the vault.");
// The export notice with the folder the copy went to.
QString exportedNotice(const QString& folder);
inline const QString kBadFilename = QStringLiteral("Choose a filename without path separators.");
// "Encrypting file 2 of 5…"
QString encryptingFile(std::size_t position, std::size_t total);
// "2 encrypted copies saved. Originals remain outside the vault."
QString importNotice(std::size_t count);
// What became of an import that a lock stopped: `saved` of the `total` chosen files were
// encrypted and kept.
QString importInterrupted(std::size_t saved, std::size_t total);
// What became of an export that a lock overtook.
QString exportInterrupted(bool exported);
// Whether the export chooser's filename may be used as typed: not empty, not "." or "..", no
// "/" or NUL. The store checks the rest.
bool acceptableExportName(const QString& name);
} // namespace vaulttexts

} // namespace tamrel
