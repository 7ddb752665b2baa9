/*
 * Drives an encrypted store from the main thread: a user action becomes a coroutine that marks the
 * model busy, posts its store call to one serial worker and applies the result when it comes back.
 * The coroutines hold the store by shared pointer and the model by QPointer, because the model may
 * be destroyed while a call is under way. A lock raises the generation, empties the listing at
 * once and leaves lockTask to clear the busy state; an operation that finds the generation changed
 * says at most what became of its files. Loading finds the starting phase, authentication leads to
 * the unlocked one, and imports and exports start from there through a chooser whose answer must
 * carry the current token.
 */
#include "model/VaultModel.h"

#include "common/Cancelled.h"
#include "model/Background.h"
#include "model/SerialExecutor.h"
#include "model/VaultLockSignals.h"
#include "vault/VaultError.h"
#include "vault/VaultStore.h"

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <openssl/crypto.h>
#include <utility>

namespace tamrel {

namespace {

using Priority = BackgroundExecutor::Priority;

// A password on its way to the store: its bytes are overwritten when the last holder lets go.
struct VaultSecretText {
    std::string text;
    VaultSecretText() = default;
    // Copying is ruled out because a second string would be one more set of password bytes to
    // wipe; holders share one object through a shared pointer instead.
    VaultSecretText(const VaultSecretText&) = delete;
    VaultSecretText& operator=(const VaultSecretText&) = delete;
    // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is about
    // to be freed.
    ~VaultSecretText() { OPENSSL_cleanse(text.data(), text.size()); }
};

void wipeVaultQString(QString& text) {
    // Detaches first when shared, so only this copy is overwritten; the toolkit may keep others.
    std::fill(text.begin(), text.end(), QChar());
    text.clear();
}

void wipeVaultBytes(QByteArray& bytes) {
    // Taking data() detaches a shared array, so the bytes overwritten are this array's own.
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), static_cast<std::size_t>(bytes.size()));
    bytes.clear();
}

QString vaultFailureText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

// A vault whose storage is not as the vault made it, or whose format it cannot read, stays so
// however often Tamrel starts; other failures may pass.
bool vaultReopenMayHelp(const VaultError& error) {
    switch (error.kind()) {
    case VaultError::Kind::unsafePath:
    case VaultError::Kind::invalidFormat:
    case VaultError::Kind::invalidPasswordOrDamagedVault:
        return false;
    // A busy vault falls here too, so when load gives up after its retries, the user is still told
    // that starting again may help.
    default:
        return true;
    }
}

// "docs/a.txt" gives "a.txt", and a path without a slash comes back whole. A path that ends in a
// slash gives an empty name.
QString lastPathComponent(const std::string& path) {
    const QString text = QString::fromStdString(path);
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? text : text.mid(slash + 1);
}

} // namespace

namespace vaulttexts {

QString encryptingFile(std::size_t position, std::size_t total) {
    return QStringLiteral("Encrypting file %1 of %2…").arg(position).arg(total);
}

QString importNotice(std::size_t count) {
    return QStringLiteral("%1 encrypted %2 saved. Originals remain outside the vault.")
        .arg(count)
        .arg(count == 1 ? QStringLiteral("copy") : QStringLiteral("copies"));
}

// Files that failed before the lock count as not saved. With 5 files of which 3 were saved, left
// is 2 and the text reads "3 of 5 files were encrypted and saved; add the other 2 again after
// unlocking."
QString importInterrupted(std::size_t saved, std::size_t total) {
    if (total == 1)
        return saved == 1 ? QStringLiteral("The vault locked while adding a file. Its encrypted "
                                           "copy was saved.")
                          : QStringLiteral("The vault locked while adding a file. It was not "
                                           "added: add it again after unlocking.");
    // Reached when the lock came while the last file was being finished, so there is nothing to
    // add again.
    if (saved >= total)
        return QStringLiteral("The vault locked while adding files. All %1 encrypted copies "
                              "were saved.")
            .arg(total);
    if (saved == 0)
        return QStringLiteral("The vault locked while adding files. None of the %1 files was "
                              "added: add them again after unlocking.")
            .arg(total);
    // At least 1 here, since the case of everything saved has returned above; with 2 of 3 saved
    // the text says "the other one".
    const std::size_t left = total - saved;
    return QStringLiteral("The vault locked while adding files. %1 of %2 files %3 encrypted and "
                          "saved; add the other %4 again after unlocking.")
        .arg(saved)
        .arg(total)
        .arg(saved == 1 ? QStringLiteral("was") : QStringLiteral("were"))
        .arg(left == 1 ? QStringLiteral("one") : QString::number(left));
}

QString exportInterrupted(bool exported) {
    return exported ? QStringLiteral("The vault locked as the export finished. The decrypted "
                                     "copy was saved.")
                    : QStringLiteral("The vault locked while exporting. No decrypted copy was "
                                     "saved.");
}

QString exportedNotice(const QString& folder) {
    return kExported + QStringLiteral("\nSaved in ") + folder;
}

// answerExport appends the name to the chosen folder, so a slash or ".." would lead the copy out
// of that folder, and a NUL would cut the path short in a system call. Names with a leading dot or
// made of spaces pass.
bool acceptableExportName(const QString& name) {
    return !name.isEmpty() && name != QStringLiteral(".") && name != QStringLiteral("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace vaulttexts

VaultModel::VaultModel(std::unique_ptr<VaultStore> store, std::shared_ptr<Clock> clock,
                       QObject* parent)
    : QObject(parent), store_(std::move(store)), clock_(std::move(clock)),
      worker_(std::make_unique<SerialExecutor>("tamrel-vault")) {
    // Idle time counts from construction; left at zero, it would be measured from the clock's own
    // start.
    lastActivity_ = clock_->uptime();
    idleTimer_.setInterval(kIdleCheckMilliseconds);
    connect(&idleTimer_, &QTimer::timeout, this, &VaultModel::checkIdle);
    // The timer runs for the model's whole life, and checkIdle ignores its ticks unless the vault
    // is unlocked.
    idleTimer_.start();
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
}

VaultModel::~VaultModel() {
    idleTimer_.stop();
    if (QCoreApplication* application = QCoreApplication::instance())
        application->removeEventFilter(this);
    // Asks a running operation to end early before the worker is torn down. Its coroutine may
    // still resume later, which is why each one checks its QPointer before touching a member.
    if (operationStop_)
        operationStop_->request_stop();
    worker_.reset();
}

// Summed anew on each read, so it follows items_ without further bookkeeping and is 0 once a lock
// has emptied the listing.
qint64 VaultModel::totalSize() const {
    qint64 total = 0;
    for (const VaultItem& item : items_)
        total += item.size;
    return total;
}

void VaultModel::setLockSignals(VaultLockSignals* source) {
    // The old connections go first, so setting a source again does not make one signal lock twice.
    // A null source just leaves the model listening to nothing.
    for (const auto& connection : lockConnections_)
        disconnect(connection);
    lockConnections_.clear();
    lockSignals_ = source;
    if (!source)
        return;
    // The lock runs on the main thread's next turn, never inside the signal's sender.
    lockConnections_.push_back(connect(
        source, &VaultLockSignals::leftApplication, this, [this] { lock(vaulttexts::kLeft); },
        Qt::QueuedConnection));
    lockConnections_.push_back(connect(
        source, &VaultLockSignals::sleepingOrSessionChanged, this,
        [this] {
            lock(vaulttexts::kSleep);
            // The store's lock was posted first: once this empty call comes back, the key is gone.
            QPointer<VaultModel> self(this);
            // Posted even when the lock above had nothing to do, so keyForgotten is also called
            // for a vault that was already locked and a delayed sleep is not left waiting.
            auto drained = onBackground(*worker_, Priority::userInitiated, [] {});
            // The model and the pending call are passed as parameters, which are kept in the
            // coroutine's frame. Captures would live in the lambda object, which is gone at the
            // end of this statement while the coroutine is still suspended.
            [](QPointer<VaultModel> model, BackgroundWork<void> pending) -> QCoro::Task<> {
                co_await pending;
                if (model && model->lockSignals_)
                    model->lockSignals_->keyForgotten();
            }(self, std::move(drained));
        },
        Qt::QueuedConnection));
}

void VaultModel::holdClosed(const QString& reason) {
    heldClosed_ = true;
    becomeUnavailable(reason, true);
}

void VaultModel::release() {
    if (!heldClosed_)
        return;
    // Cleared before load is called, which would otherwise only note the request again and return.
    heldClosed_ = false;
    setErrorMessage({});
    setPhase(Phase::Loading);
    if (std::exchange(loadAskedWhileHeld_, false))
        load();
}

QCoro::Task<> VaultModel::load() {
    if (heldClosed_) {
        // The request is remembered without setting loaded_, so release can still run the one real
        // load.
        loadAskedWhileHeld_ = true;
        co_return;
    }
    if (loaded_)
        co_return;
    loaded_ = true;
    QPointer<VaultModel> self(this);
    std::shared_ptr<VaultStore> store = store_;
    std::shared_ptr<Clock> clock = clock_;
    // Reads the status up to five times: the four delays of 0.2, 0.5, 1 and 2 seconds add up to
    // 3.7 seconds of waiting. A fifth busy answer finds no delay left and makes the vault
    // unavailable.
    for (std::size_t attempt = 0;; ++attempt) {
        std::optional<VaultStatus> status;
        // The outcome is carried out of the handlers in these locals because C++ does not allow
        // co_await inside a catch block, and the retry has to wait.
        QString failure;
        bool heldElsewhere = false;
        bool reopenMayHelp = true;
        try {
            auto pending = onBackground(*worker_, Priority::userInitiated,
                                        [store] { return store->status(); });
            status = co_await pending;
        } catch (const VaultError& error) {
            failure = vaultFailureText(error);
            heldElsewhere = error.kind() == VaultError::Kind::busy;
            reopenMayHelp = vaultReopenMayHelp(error);
        } catch (const std::exception& error) {
            failure = vaultFailureText(error);
        }
        if (!self)
            co_return;
        // Another Tamrel may hold the vault for a moment: try again before giving up.
        if (heldElsewhere && attempt < std::size(kBusyRetryDelays)) {
            auto pause = clock->sleep(kBusyRetryDelays[attempt], {});
            co_await pause;
            if (!self)
                co_return;
            continue;
        }
        if (!status) {
            becomeUnavailable(failure, reopenMayHelp);
            co_return;
        }
        if (*status == VaultStatus::notCreated) {
            setPhase(Phase::NotCreated);
            co_return;
        }
        if (*status == VaultStatus::locked) {
            setPhase(Phase::Locked);
            co_return;
        }
        // Neither uncreated nor locked means the store is already open, so its listing can be read
        // without a password.
        break;
    }
    std::optional<std::vector<VaultItem>> listing;
    QString failure;
    bool reopenMayHelp = true;
    try {
        auto pending =
            onBackground(*worker_, Priority::userInitiated, [store] { return store->items(); });
        listing = co_await pending;
    } catch (const VaultError& error) {
        failure = vaultFailureText(error);
        reopenMayHelp = vaultReopenMayHelp(error);
    } catch (const std::exception& error) {
        failure = vaultFailureText(error);
    }
    if (!self)
        co_return;
    if (!listing) {
        becomeUnavailable(failure, reopenMayHelp);
        co_return;
    }
    setItems(std::move(*listing));
    setPhase(Phase::Unlocked);
}

void VaultModel::submitPassword(const QString& password, bool creating) {
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    authenticate(password, creating);
}

QCoro::Task<> VaultModel::authenticate(QString password, bool creating) {
    // A running operation, including a lock not yet finished, refuses the password. It is wiped on
    // this path too, since the coroutine owns this copy.
    if (busy_ || (phase_ != Phase::NotCreated && phase_ != Phase::Locked)) {
        wipeVaultQString(password);
        co_return;
    }
    QPointer<VaultModel> self(this);
    const bool create = creating;
    setBusy(true);
    setErrorMessage({});
    setNotice({});
    setLockReason({});
    setActivity(create ? vaulttexts::kCreating : vaulttexts::kUnlocking);
    // Taken before the first suspension, so a lock that comes while the store works is seen as a
    // difference afterwards.
    const std::uint64_t generation = generation_;
    auto stop = std::make_shared<std::stop_source>();
    operationStop_ = stop;

    // The store derives the key from the bytes it is given; the card accepts a confirmation that
    // is only canonically equivalent, so both creating and unlocking use the composed form.
    auto secret = std::make_shared<VaultSecretText>();
    {
        QString composed = password.normalized(QString::NormalizationForm_C);
        QByteArray bytes = composed.toUtf8();
        // Reserving the full length first means the assignment does not have to grow the string
        // and leave a partial password in a freed buffer.
        secret->text.reserve(static_cast<std::size_t>(bytes.size()));
        secret->text.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        wipeVaultBytes(bytes);
        wipeVaultQString(composed);
        wipeVaultQString(password);
    }

    std::shared_ptr<VaultStore> store = store_;
    std::optional<std::vector<VaultItem>> opened;
    QString failure;
    try {
        auto pending = onBackground(*worker_, Priority::userInitiated,
                                    [store, secret, create, token = stop->get_token()] {
                                        return create ? store->create(secret->text, token)
                                                      : store->unlock(secret->text, token);
                                    });
        opened = co_await pending;
    } catch (const std::exception& error) {
        failure = vaultFailureText(error);
    }
    // Gives up this coroutine's share; the bytes are overwritten once the worker's closure has let
    // go of its own.
    secret.reset();
    // After a lock the opened listing is dropped unseen. The lock has already reset the fields,
    // and its lockTask clears the busy state, so finishOperation must not run here.
    if (!self || generation_ != generation)
        co_return;
    if (opened) {
        // Newest first, as importFiles keeps it by inserting at the front. Items with the same
        // import time stay in the store's order.
        std::stable_sort(
            opened->begin(), opened->end(),
            [](const VaultItem& a, const VaultItem& b) { return a.importedAt > b.importedAt; });
        setItems(std::move(*opened));
        setPhase(Phase::Unlocked);
        // Starts the idle count afresh, so time spent before the vault opened does not count
        // towards the limit.
        noteActivity();
    } else {
        setErrorMessage(failure);
    }
    finishOperation();
}

void VaultModel::lock(const std::optional<QString>& reason) {
    // The busy test lets a lock overtake a password still being checked, when the phase is not yet
    // unlocked. A second lock during a running one also passes and takes over from it.
    if (phase_ != Phase::Unlocked && !busy_)
        return;
    // Raised before anything else, so whatever is in flight finds its generation stale when it
    // resumes.
    const std::uint64_t generation = ++generation_;
    setPhase(Phase::Locked);
    setItems({});
    setImportedOriginals({});
    setErrorMessage({});
    setNotice({});
    setLockReason(reason.value_or(QString()));
    // Stays busy until lockTask is done, which keeps a new password or import from starting before
    // the store has locked.
    setBusy(true);
    setActivity(vaulttexts::kLocking);
    if (operationStop_) {
        // Lets a long import or export stop early; the store's lock is queued behind it and would
        // otherwise wait for it to finish.
        operationStop_->request_stop();
        operationStop_.reset();
    }
    // Tested because calling an empty std::function throws. By now the phase is locked and the
    // listing and originals are empty, so the callback sees the final state.
    if (onLock)
        onLock();
    closePanel();
    lockTask(generation);
}

QCoro::Task<> VaultModel::lockTask(std::uint64_t generation) {
    QPointer<VaultModel> self(this);
    std::shared_ptr<VaultStore> store = store_;
    const std::uint64_t current = generation;
    // Queued behind any call still running, so an unlock in flight cannot leave a key behind.
    auto locking = onBackground(*worker_, Priority::userInitiated, [store] { store->lock(); });
    co_await locking;
    if (!self || generation_ != current)
        co_return; // a newer lock finishes the work
    std::optional<VaultStatus> status;
    QString failure;
    bool heldElsewhere = false;
    bool reopenMayHelp = true;
    try {
        auto reading =
            onBackground(*worker_, Priority::userInitiated, [store] { return store->status(); });
        status = co_await reading;
    } catch (const VaultError& error) {
        failure = vaultFailureText(error);
        heldElsewhere = error.kind() == VaultError::Kind::busy;
        reopenMayHelp = vaultReopenMayHelp(error);
    } catch (const std::exception& error) {
        failure = vaultFailureText(error);
    }
    if (!self || generation_ != current)
        co_return;
    if (status) {
        // lock sets the locked phase without asking the store. If it interrupted the creation of a
        // vault, there may be none yet, and this brings the creation screen back.
        if (*status == VaultStatus::notCreated)
            setPhase(Phase::NotCreated);
    } else if (!heldElsewhere) {
        // Busy only means another process is using the vault: it is locked here all the same.
        becomeUnavailable(failure, reopenMayHelp);
    }
    setBusy(false);
    setActivity({});
}

void VaultModel::chooseFiles() {
    // One chooser at a time, and none during an operation, so an answer cannot belong to an
    // earlier request.
    if (phase_ != Phase::Unlocked || busy_ || panel_ != Panel::None)
        return;
    openPanel(Panel::ImportFiles, {}, {});
}

void VaultModel::exportItem(const QString& id) {
    if (phase_ != Phase::Unlocked || busy_ || panel_ != Panel::None)
        return;
    const std::string key = id.toStdString();
    const auto found = std::find_if(items_.begin(), items_.end(),
                                    [&key](const VaultItem& item) { return item.id == key; });
    if (found == items_.end())
        return;
    openPanel(Panel::ExportCopy, QString::fromStdString(found->name), id);
}

void VaultModel::answerImport(int token, const QStringList& paths) {
    if (panel_ != Panel::ImportFiles || token != panelToken_)
        return;
    // Closed before the answer is looked at, so an empty selection acts as a cancel.
    closePanel();
    if (paths.isEmpty() || phase_ != Phase::Unlocked)
        return;
    std::vector<std::string> files;
    files.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths)
        files.push_back(path.toStdString());
    importFiles(std::move(files));
}

void VaultModel::answerExport(int token, const QString& folder, const QString& filename) {
    if (panel_ != Panel::ExportCopy || token != panelToken_)
        return;
    // The item is looked up again by id because the chooser keeps no pointer into the listing.
    const std::string key = panelItemId_.toStdString();
    const auto found = std::find_if(items_.begin(), items_.end(),
                                    [&key](const VaultItem& item) { return item.id == key; });
    if (phase_ != Phase::Unlocked || busy_ || folder.isEmpty() || found == items_.end()) {
        closePanel();
        return;
    }
    // A refused name keeps the chooser open, where the user can change it.
    if (!vaulttexts::acceptableExportName(filename)) {
        setPanelError(vaulttexts::kBadFilename);
        return;
    }
    QString destination = folder;
    // The folder "/" with "a.txt" gives "/a.txt", and "/home" gives "/home/a.txt".
    if (!destination.endsWith(QLatin1Char('/')))
        destination += QLatin1Char('/');
    destination += filename;
    exportCopy(*found, destination.toStdString(), folder);
}

void VaultModel::cancelPanel(int token) {
    // The token keeps its value after a chooser closes, so the panel has to be tested as well.
    if (panel_ != Panel::None && token == panelToken_)
        closePanel();
}

QCoro::Task<> VaultModel::importFiles(std::vector<std::string> paths) {
    if (phase_ != Phase::Unlocked || busy_)
        co_return;
    QPointer<VaultModel> self(this);
    const std::vector<std::string> files = std::move(paths);
    setBusy(true);
    setErrorMessage({});
    setNotice({});
    // Originals of an earlier import are forgotten here, so the final notice counts this import's
    // copies alone.
    setImportedOriginals({});
    const std::uint64_t generation = generation_;
    auto stop = std::make_shared<std::stop_source>();
    operationStop_ = stop;
    std::shared_ptr<VaultStore> store = store_;
    QStringList failures;
    // Counted apart from importedOriginals_, which a lock empties, so the interrupted message
    // still knows how many copies were made.
    std::size_t saved = 0;
    for (std::size_t index = 0; index < files.size(); ++index) {
        if (!self || generation_ != generation)
            co_return;
        // The index starts at 0 and the text at 1: the second of five files reads "2 of 5".
        setActivity(vaulttexts::encryptingFile(index + 1, files.size()));
        const std::string path = files[index];
        std::optional<VaultItem> item;
        QString failure;
        try {
            auto pending = onBackground(*worker_, Priority::userInitiated,
                                        [store, path, token = stop->get_token()] {
                                            return store->importFile(path, token);
                                        });
            item = co_await pending;
        } catch (const std::exception& error) {
            failure = vaultFailureText(error);
        }
        if (!self)
            co_return;
        if (generation_ != generation) {
            // The lock emptied the listing and the notice: say what became of the files.
            setErrorMessage(vaulttexts::importInterrupted(saved + (item ? 1 : 0), files.size()));
            co_return;
        }
        if (item) {
            ++saved;
            items_.insert(items_.begin(), *item);
            emit itemsChanged();
            importedOriginals_.push_back(VaultImportedOriginal{path, *item});
            emit importedOriginalsChanged();
        } else {
            // One failed file does not end the import. The others go on, so a notice and an error
            // list can both stand at the end.
            failures.push_back(lastPathComponent(path) + QStringLiteral(": ") + failure);
        }
    }
    if (!importedOriginals_.empty())
        setNotice(vaulttexts::importNotice(importedOriginals_.size()));
    if (!failures.isEmpty())
        setErrorMessage(failures.join(QLatin1Char('\n')));
    finishOperation();
    noteActivity();
}

// The parameters are taken by value because the caller passes an element of items_, which a lock
// may empty while the export is suspended.
QCoro::Task<> VaultModel::exportCopy(VaultItem item, std::string destination, QString folder) {
    if (phase_ != Phase::Unlocked || busy_)
        co_return;
    QPointer<VaultModel> self(this);
    const std::string id = item.id;
    const std::string target = std::move(destination);
    setBusy(true);
    setErrorMessage({});
    setNotice({});
    setPanelError({});
    setActivity(vaulttexts::kExporting);
    const std::uint64_t generation = generation_;
    auto stop = std::make_shared<std::stop_source>();
    operationStop_ = stop;
    std::shared_ptr<VaultStore> store = store_;
    QString failure;
    bool exported = false;
    try {
        auto pending = onBackground(*worker_, Priority::userInitiated,
                                    [store, id, target, token = stop->get_token()] {
                                        store->exportFile(id, target, token);
                                    });
        co_await pending;
        exported = true;
    } catch (const std::exception& error) {
        failure = vaultFailureText(error);
    }
    if (!self)
        co_return;
    // The lock has closed the chooser, so the outcome goes to the general message. A copy finished
    // before the stop took effect is reported as saved.
    if (generation_ != generation) {
        setErrorMessage(vaulttexts::exportInterrupted(exported));
        co_return;
    }
    // The chooser stays open through the export: a refusal (a name already taken, say) is
    // said there, so that another name or folder can be chosen.
    if (exported) {
        closePanel();
        setNotice(vaulttexts::exportedNotice(folder));
    } else if (panel_ == Panel::ExportCopy) {
        // No other chooser can open while busy, so this is the one the export came from.
        setPanelError(failure);
    } else {
        // The user may cancel the chooser during the export, which closes it without stopping the
        // work; a failure is then shown on the page.
        setErrorMessage(failure);
    }
    finishOperation();
    noteActivity();
}

void VaultModel::noteActivity() {
    lastActivity_ = clock_->uptime();
}

void VaultModel::checkIdle() {
    // A running import or export does not count as activity, so one that lasts past the limit
    // without input is interrupted.
    if (phase_ != Phase::Unlocked)
        return;
    // With checks 15 seconds apart and a limit of 300 seconds, the lock comes roughly 300 to 315
    // seconds after the last input.
    if (clock_->uptime() - lastActivity_ >= kIdleLimitSeconds)
        lock(vaulttexts::kIdle);
}

bool VaultModel::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::Wheel:
        noteActivity();
        break;
    default:
        break;
    }
    // The base filter returns false, so input is only noticed here and still reaches its target.
    return QObject::eventFilter(watched, event);
}

void VaultModel::openPanel(Panel panel, QString filename, QString itemId) {
    setPanelError({});
    panel_ = panel;
    // Raised before use, so the first chooser has token 1 and the initial 0 fits none. All fields
    // are set before the one signal, because the view rereads them together on it.
    panelToken_ = ++nextPanelToken_;
    panelFilename_ = std::move(filename);
    panelItemId_ = std::move(itemId);
    emit panelChanged();
}

void VaultModel::closePanel() {
    // Cleared even when no chooser is open, so an old refusal does not outlast a lock.
    setPanelError({});
    if (panel_ == Panel::None)
        return;
    panel_ = Panel::None;
    panelFilename_.clear();
    panelItemId_.clear();
    emit panelChanged();
}

void VaultModel::setPanelError(QString error) {
    if (panelError_ == error)
        return;
    panelError_ = std::move(error);
    emit panelErrorChanged();
}

// For operations that no lock overtook; after a lock, the stop source is already dropped and
// lockTask clears the rest.
void VaultModel::finishOperation() {
    operationStop_.reset();
    setBusy(false);
    setActivity({});
}

void VaultModel::setPhase(Phase phase) {
    // An unchanged value sends no signal, here and in the setters below. The new value is stored
    // before the signal, so slots that run at once read the new state.
    if (phase_ == phase)
        return;
    phase_ = phase;
    emit phaseChanged();
}

void VaultModel::becomeUnavailable(const QString& failure, bool reopenMayHelp) {
    // Must be set before the phase, since phaseChanged is also the signal on which the view
    // rereads this value.
    reopenMayHelp_ = reopenMayHelp;
    setErrorMessage(failure);
    setPhase(Phase::Unavailable);
}

void VaultModel::setBusy(bool busy) {
    if (busy_ == busy)
        return;
    busy_ = busy;
    emit busyChanged();
}

void VaultModel::setActivity(const QString& text) {
    if (activity_ == text)
        return;
    activity_ = text;
    emit activityChanged();
}

void VaultModel::setErrorMessage(const QString& text) {
    if (errorMessage_ == text)
        return;
    errorMessage_ = text;
    emit errorMessageChanged();
}

void VaultModel::setNotice(const QString& text) {
    if (notice_ == text)
        return;
    notice_ = text;
    emit noticeChanged();
}

void VaultModel::setLockReason(const QString& text) {
    if (lockReason_ == text)
        return;
    lockReason_ = text;
    emit lockReasonChanged();
}

void VaultModel::setItems(std::vector<VaultItem> items) {
    if (items_ == items)
        return;
    items_ = std::move(items);
    emit itemsChanged();
}

void VaultModel::setImportedOriginals(std::vector<VaultImportedOriginal> originals) {
    importedOriginals_ = std::move(originals);
    // Emitted even when the list was already empty, so listeners must bear a repeated signal.
    emit importedOriginalsChanged();
}

} // namespace tamrel
