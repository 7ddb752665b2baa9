/*
 * Drives VaultModel through its phases against a real VaultStore in a temporary folder, from
 * loading and unlocking to import, export and locking. A test calls the model, checks what changes
 * at once, then lets the event loop run until the model is no longer busy and checks the settled
 * state and the files on disk. Time comes from a ManualClock shared with the model, so retry and
 * idle delays pass when a test advances it. A gated store can stop an encryption midway, and a
 * fake signal source stands in for the system events that lock the vault.
 */
#include "model/VaultModel.h"

#include "model/VaultLockSignals.h"
#include "support/ManualClock.h"
#include "support/TempDir.h"
#include "vault/VaultError.h"
#include "vault/VaultStore.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace tamrel::test {
namespace {

using Phase = VaultModel::Phase;
using Panel = VaultModel::Panel;

// Long enough for the store's length rule, which refuses "short" in CreateUnlockAndWrongPasswords.
const QString kVaultPassword = QStringLiteral("correct horse battery");

// Takes the expected text from VaultError itself, so a reworded message does not break the tests;
// what they check is which kind of error reaches the page.
QString vaultMessage(VaultError::Kind kind) {
    return QString::fromUtf8(VaultError(kind).what());
}

// A store with a cheap key derivation whose encryption can be held at its first chunk, so a test
// can act while an import is in flight.
class GatedVaultStore final : public VaultStore {
public:
    explicit GatedVaultStore(std::string directory)
        : VaultStore(std::move(directory), Tuning{1000, true}) {}

    // Must be called before the import starts: chunkProcessed looks at held_ as each chunk passes,
    // and a file already encrypted is not stopped afterwards. The flag is atomic because it is set
    // here without the mutex and read on the encrypting thread.
    void holdNextEncryption() { held_ = true; }
    // Blocks the test's own thread without running its event loop, so the encryption has to be on
    // another thread. Returns false after 20 s if no chunk arrived. holding_ is not set back, so
    // one store serves one hold.
    bool waitUntilHolding() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return holding_; });
    }
    void release() {
        // Clearing held_ under the mutex closes the gap between the waiter testing its condition
        // and going to sleep; without it the notification could fall into that gap and the
        // encryption would stay blocked.
        std::lock_guard guard(mutex_);
        held_ = false;
        changed_.notify_all();
    }

protected:
    void chunkProcessed(Stage stage, std::uint64_t) override {
        // Other stages, and encryption with no hold requested, return before touching the mutex,
        // so ordinary tests run at full speed.
        if (stage != Stage::encrypt || !held_)
            return;
        std::unique_lock lock(mutex_);
        holding_ = true;
        changed_.notify_all();
        // Tests held_ again under the mutex: if release() ran after the check at the top, the
        // condition is already true and the wait returns at once.
        changed_.wait(lock, [this] { return !held_; });
    }

private:
    std::atomic<bool> held_ = false;
    bool holding_ = false;
    std::mutex mutex_;
    std::condition_variable changed_;
};

// Plays the system side of locking: tests emit its signals, and it records when the model reports
// the key as forgotten. The hook runs inside that call, after the count goes up, so a test can
// look at the store at that very moment and not some time later.
class FakeVaultLockSignals final : public VaultLockSignals {
public:
    std::function<void()> onKeyForgotten;
    int forgotten = 0;
    void keyForgotten() override {
        ++forgotten;
        if (onKeyForgotten)
            onKeyForgotten();
    }
};

// Shared set-up: one temporary folder, one manual clock and one model at a time. Calling open()
// again replaces the model and its store but keeps the folder, the clock and onLockCalls, so a
// test that opens twice clears the vault folder or the counter itself where it needs a fresh
// start.
class VaultModelTest : public ::testing::Test {
public:
    VaultModelTest() : vaultPath(temp / "Vault") {}
    ~VaultModelTest() override {
        // The model goes first, while the clock, the folder and the counter its onLock callback
        // writes to still exist.
        model.reset();
        clock->wakeAll();
    }

    // A model over a fresh store; `prepare` may work on the store first.
    VaultModel& open(const std::function<void(GatedVaultStore&)>& prepare = {}) {
        // The raw pointer is taken before ownership moves into the model, and is valid as long as
        // that model lives. A previous model survives until the assignment below, so it still
        // exists while `prepare` runs on the new store.
        auto made = std::make_unique<GatedVaultStore>(vaultPath);
        gated = made.get();
        if (prepare)
            prepare(*made);
        model = std::make_unique<VaultModel>(std::move(made), clock);
        model->onLock = [this] { ++onLockCalls; };
        return *model;
    }

    // Runs the event loop while it polls, which lets results queued for the model be delivered; a
    // plain sleep would not. The limit is 20 s of real time, independent of the manual clock, and
    // false means it ran out.
    static bool settle(const std::function<bool()>& done) { return QTest::qWaitFor(done, 20'000); }

    // Loads, then creates the vault with the password; unlocked afterwards.
    void openUnlocked() {
        // A failed ASSERT leaves only this helper, not the test that called it. The macros also
        // need a function returning void, which is why the helpers return nothing.
        open();
        model->load();
        ASSERT_TRUE(settle([&] { return model->phase() == Phase::NotCreated; }));
        model->submitPassword(kVaultPassword, true);
        // Waits for the phase and for the end of the work, so the next call finds an idle model;
        // several calls are ignored or behave differently while it is busy.
        ASSERT_TRUE(settle([&] { return model->phase() == Phase::Unlocked && !model->isBusy(); }));
    }

    void lockAndWait(const std::optional<QString>& reason = std::nullopt) {
        // The phase turns Locked inside this call; what the wait covers is the store being locked
        // behind it.
        model->lock(reason);
        ASSERT_TRUE(settle([&] { return !model->isBusy(); }));
    }

    void importAndWait(const QStringList& paths) {
        model->chooseFiles();
        ASSERT_EQ(model->panel(), Panel::ImportFiles);
        model->answerImport(model->panelToken(), paths);
        // The model is busy as soon as the answer is taken. Checking this first keeps the wait
        // below from passing before the import has even begun.
        ASSERT_TRUE(model->isBusy());
        ASSERT_TRUE(settle([&] { return !model->isBusy(); }));
    }

    QString file(const std::string& name, const std::string& content) {
        return QString::fromStdString(temp.createFile("originals/" + name, content));
    }

    // Declared before vaultPath, whose initialiser uses it, and so destroyed after the model and
    // everything else that works in the folder.
    TempDir temp;
    std::string vaultPath;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<VaultModel> model;
    GatedVaultStore* gated = nullptr;
    int onLockCalls = 0;
};

// Each case prepares the disk or the store, then checks all that load() publishes: phase, error,
// item count and whether reopening may help. The last is false for a damaged manifest or a linked
// folder, which trying again would not change.
TEST_F(VaultModelTest, LoadPublishesThePhaseOfTheStoreOnce) {
    struct Case {
        const char* name;
        std::function<void(VaultModelTest&, GatedVaultStore&)> prepare;
        Phase phase;
        QString error;
        int items;
        bool reopenMayHelp = true;
    };
    const std::vector<Case> cases = {
        {"nothing there", {}, Phase::NotCreated, {}, 0},
        {"a locked vault",
         [](VaultModelTest&, GatedVaultStore& store) {
             // create() leaves the store unlocked, so this case has to lock it; the next case
             // relies on that and imports straight away.
             store.create(kVaultPassword.toStdString());
             store.lock();
         },
         Phase::Locked,
         {},
         0},
        {"a store already unlocked lists in stored order",
         [](VaultModelTest& test, GatedVaultStore& store) {
             store.create(kVaultPassword.toStdString());
             store.importFile(test.file("a.txt", "a").toStdString());
         },
         Phase::Unlocked,
         {},
         1},
        {"a vault that cannot be read",
         [](VaultModelTest& test, GatedVaultStore&) {
             test.temp.createFile("Vault/manifest.tamrel-vault", "not a vault");
         },
         Phase::Unavailable, vaultMessage(VaultError::Kind::invalidFormat), 0, false},
        // Last: the folder goes away through the link.
        {"a storage folder that is a link",
         [](VaultModelTest& test, GatedVaultStore&) {
             const std::string real = test.temp.createFolder("Elsewhere");
             ASSERT_EQ(::symlink(real.c_str(), test.vaultPath.c_str()), 0);
         },
         Phase::Unavailable,
         QString::fromUtf8(VaultError(VaultError::Kind::unsafePath,
                                      VaultError::Cause::storageNotAFolder, vaultPath)
                               .what()),
         0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left in the folder, since all cases share one path.
        QDir(QString::fromStdString(vaultPath)).removeRecursively();
        open([&](GatedVaultStore& store) {
            // The first case has no preparation, and calling an empty std::function would throw.
            if (c.prepare)
                c.prepare(*this, store);
        });
        // A new model is in Loading before load() is called, so waiting for the phase to leave
        // Loading is a sure sign that the load has ended.
        EXPECT_EQ(model->phase(), Phase::Loading);
        model->load();
        ASSERT_TRUE(settle([&] { return model->phase() != Phase::Loading; }));
        EXPECT_EQ(model->phase(), c.phase);
        EXPECT_EQ(model->errorMessage(), c.error);
        EXPECT_EQ(model->itemCount(), c.items);
        EXPECT_FALSE(model->isBusy());
        EXPECT_EQ(model->reopenMayHelp(), c.reopenMayHelp);

        // A second load reads nothing again.
        QSignalSpy phases(model.get(), &VaultModel::phaseChanged);
        // Going back through Loading would emit phaseChanged; the event pass below gives a queued
        // change the chance to show up before the count is read.
        model->load();
        QCoreApplication::processEvents();
        EXPECT_EQ(phases.count(), 0);
    }
}

TEST_F(VaultModelTest, LoadWaitsOutAnotherProcessHoldingTheVaultThenGivesUp) {
    open([](GatedVaultStore& store) {
        store.create(kVaultPassword.toStdString());
        store.lock();
    });
    const std::string lockFile = vaultPath + "/.vault-lock";
    // flock locks belong to the open file description, so this separate open conflicts with the
    // store's lock although both are in one process. Without O_CREAT it also requires that
    // creating the vault left the lock file behind.
    const int holder = ::open(lockFile.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    model->load();
    // Busy at first: it waits 0.2 s on the monotonic clock, then tries again, still loading.
    ASSERT_TRUE(settle([&] { return clock->pendingSleeps() == 1; }));
    EXPECT_EQ(model->phase(), Phase::Loading);
    // Ends the first wait. The lock is still held, so the second attempt fails as well and a new
    // sleep appears, this time of 0.5 s.
    clock->advance(0.2);
    ASSERT_TRUE(settle([&] { return clock->pendingSleeps() == 1; }));
    EXPECT_EQ(model->phase(), Phase::Loading);

    // Let go during the back-off: the next attempt sees the vault.
    ::flock(holder, LOCK_UN);
    clock->advance(0.5);
    ASSERT_TRUE(settle([&] { return model->phase() != Phase::Loading; }));
    EXPECT_EQ(model->phase(), Phase::Locked);
    EXPECT_EQ(model->errorMessage(), QString());

    // Held for good: four waits (0.2, 0.5, 1, 2 s), then the vault is unavailable.
    model.reset();
    open();
    // The earlier model was destroyed first, so its store cannot be holding the lock. LOCK_NB
    // makes a conflict fail here instead of hanging the test.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    model->load();
    for (const double delay : VaultModel::kBusyRetryDelays) {
        ASSERT_TRUE(settle([&] { return clock->pendingSleeps() == 1; }));
        // Stops just short of each delay, then completes it: for 0.2 s the clock moves 0.19 and
        // the sleep must still be pending, then 0.01 more ends it. Over the four waits that is 3.7
        // s and five attempts, the fifth of which gives up.
        clock->advance(delay - 0.01);
        QCoreApplication::processEvents();
        ASSERT_EQ(clock->pendingSleeps(), 1u);
        clock->advance(0.01);
    }
    ASSERT_TRUE(settle([&] { return model->phase() != Phase::Loading; }));
    EXPECT_EQ(model->phase(), Phase::Unavailable);
    EXPECT_EQ(model->errorMessage(), vaultMessage(VaultError::Kind::busy));
    EXPECT_TRUE(model->reopenMayHelp()) << "another process lets go in time";
    ::close(holder);
}

// Follows one vault through a refused creation, a creation, a lock, a wrong password and an
// unlock, checking that every attempt replaces the message left by the one before.
TEST_F(VaultModelTest, CreateUnlockAndWrongPasswords) {
    open();
    model->load();
    ASSERT_TRUE(settle([&] { return model->phase() == Phase::NotCreated; }));

    // The store's own rule refuses a short password; the phase stays.
    model->submitPassword(QStringLiteral("short"), true);
    // Even a password that will be refused makes the model busy first, because the refusal comes
    // from the store and arrives later.
    EXPECT_TRUE(model->isBusy());
    EXPECT_EQ(model->activity(), vaulttexts::kCreating);
    ASSERT_TRUE(settle([&] { return !model->isBusy(); }));
    EXPECT_EQ(model->phase(), Phase::NotCreated);
    EXPECT_EQ(model->errorMessage(), vaultMessage(VaultError::Kind::passwordTooShort));

    // Created with a password typed decomposed ("é" as e + combining accent)...
    const QString decomposed = QStringLiteral("caf\u0065\u0301 au lait ok");
    clock->advance(50);
    // The accented letter is two code points here, U+0065 and U+0301, and the single U+00E9 in the
    // unlock further down. The unlock works only if both spellings are brought to the same form
    // before the key is derived.
    model->submitPassword(decomposed, true);
    ASSERT_TRUE(settle([&] { return !model->isBusy(); }));
    ASSERT_EQ(model->phase(), Phase::Unlocked);
    EXPECT_EQ(model->errorMessage(), QString());
    EXPECT_EQ(model->itemCount(), 0);
    lockAndWait(QStringLiteral("Because."));
    EXPECT_EQ(model->phase(), Phase::Locked);
    EXPECT_EQ(model->lockReason(), QStringLiteral("Because."));

    // A wrong password: the store's text, still locked, the earlier reason gone.
    model->submitPassword(QStringLiteral("caf\u00e9 au lait no"), false);
    // The activity text and the cleared reason are visible straight after the call, before the
    // store has answered.
    EXPECT_EQ(model->activity(), vaulttexts::kUnlocking);
    EXPECT_EQ(model->lockReason(), QString());
    ASSERT_TRUE(settle([&] { return !model->isBusy(); }));
    EXPECT_EQ(model->phase(), Phase::Locked);
    EXPECT_EQ(model->errorMessage(), vaultMessage(VaultError::Kind::invalidPasswordOrDamagedVault));

    // ...it unlocks typed precomposed.
    model->submitPassword(QStringLiteral("caf\u00e9 au lait ok"), false);
    ASSERT_TRUE(settle([&] { return !model->isBusy(); }));
    EXPECT_EQ(model->phase(), Phase::Unlocked);
    EXPECT_EQ(model->errorMessage(), QString());
    EXPECT_EQ(model->activity(), QString());

    // Not in a phase that takes a password: nothing happens.
    model->submitPassword(kVaultPassword, false);
    EXPECT_FALSE(model->isBusy());
}

TEST_F(VaultModelTest, LockActsOnlyWhenUnlockedOrBusy) {
    // Loading, not created, locked and unavailable with nothing running: no change at all.
    open();
    model->lock(QStringLiteral("loading"));
    EXPECT_EQ(model->phase(), Phase::Loading);
    model->load();
    ASSERT_TRUE(settle([&] { return model->phase() == Phase::NotCreated; }));
    model->lock(QStringLiteral("not created"));
    EXPECT_EQ(model->phase(), Phase::NotCreated);
    EXPECT_EQ(model->lockReason(), QString());
    EXPECT_EQ(onLockCalls, 0);
    // A lock that is ignored must leave the generation alone as well as the phase and the reason.
    EXPECT_EQ(model->generation(), 0u);

    model->submitPassword(kVaultPassword, true);
    ASSERT_TRUE(settle([&] { return !model->isBusy(); }));
    lockAndWait(vaulttexts::kIdle);
    EXPECT_EQ(onLockCalls, 1);
    // The second lock finds the vault locked and idle, so the idle reason stays and onLock is not
    // called again.
    model->lock(QStringLiteral("again"));
    EXPECT_EQ(model->lockReason(), vaulttexts::kIdle);
    EXPECT_EQ(onLockCalls, 1);

    QDir(QString::fromStdString(vaultPath)).removeRecursively();
    temp.createFile("Vault/manifest.tamrel-vault", "damaged");
    // open() does not reset the counter, which still holds the lock made above.
    onLockCalls = 0;
    open();
    model->load();
    ASSERT_TRUE(settle([&] { return model->phase() == Phase::Unavailable; }));
    model->lock(QStringLiteral("unavailable"));
    EXPECT_EQ(model->phase(), Phase::Unavailable);
    EXPECT_EQ(onLockCalls, 0);
}

TEST_F(VaultModelTest, LockDuringAnUnlockOrCreateDropsItsResult) {
    openUnlocked();
    const QString original = file("a.txt", "secret");
    importAndWait({original});
    lockAndWait();

    // Locked before the unlock's answer can arrive: its items never appear, the store is locked.
    model->submitPassword(kVaultPassword, false);
    // No event loop turn separates the two calls, so the unlock's answer cannot have been
    // delivered yet, whether or not the store has finished the work.
    model->lock(vaulttexts::kLeft);
    EXPECT_EQ(model->phase(), Phase::Locked);
    EXPECT_EQ(model->activity(), vaulttexts::kLocking);
    EXPECT_EQ(model->lockReason(), vaulttexts::kLeft);
    // Created after lock(), so it leaves out anything the lock itself emitted and counts what the
    // late answer would cause.
    QSignalSpy items(model.get(), &VaultModel::itemsChanged);
    ASSERT_TRUE(settle([&] { return !model->isBusy(); }));
    EXPECT_EQ(items.count(), 0);
    EXPECT_EQ(model->phase(), Phase::Locked);
    EXPECT_EQ(model->errorMessage(), QString());
    // The store may have completed the unlock before it heard of the lock, so its own status is
    // checked and not just the phase shown.
    EXPECT_EQ(model->store().status(), VaultStatus::locked);

    // A creation interrupted by a lock ends not created or locked, as the store is.
    QDir(QString::fromStdString(vaultPath)).removeRecursively();
    open();
    model->load();
    ASSERT_TRUE(settle([&] { return model->phase() == Phase::NotCreated; }));
    model->submitPassword(kVaultPassword, true);
    model->lock(std::nullopt);
    // Locked is shown at once, before it is known whether a vault exists; the phase is corrected
    // when the work ends.
    EXPECT_EQ(model->phase(), Phase::Locked);
    ASSERT_TRUE(settle([&] { return !model->isBusy(); }));
    const VaultStatus status = model->store().status();
    // Timing decides whether the creation got through, so both endings are accepted as long as the
    // phase agrees with the store. A store that is notCreated must bring the page back from Locked
    // to NotCreated.
    EXPECT_EQ(model->phase(),
              status == VaultStatus::notCreated ? Phase::NotCreated : Phase::Locked);
    EXPECT_NE(status, VaultStatus::unlocked);
}

// Walks up to the limit of 300 s from below: 299.5 s after the unlock nothing happens, then a key
// press restarts the count, 299.99 s is still too early and 300 s exactly locks. checkIdle() is
// called directly, so the test does not depend on a real timer.
TEST_F(VaultModelTest, IdleLockComesAtExactlyFiveMinutesOnTheMonotonicClock) {
    openUnlocked();
    // The unlock's end counts as activity; the wall clock means nothing.
    clock->setNow(clock->now() + 86'400);
    clock->advance(299.5);
    model->checkIdle();
    EXPECT_EQ(model->phase(), Phase::Unlocked);

    // Input anywhere in the application starts the period again.
    QObject target;
    QEvent keyPress(QEvent::KeyPress);
    // The target has no link to the model, so the press counts only if the model watches events
    // for the whole application. By the next check 599.49 s have passed since the unlock but
    // 299.99 s since this press.
    QCoreApplication::sendEvent(&target, &keyPress);
    clock->advance(299.99);
    model->checkIdle();
    EXPECT_EQ(model->phase(), Phase::Unlocked);
    clock->advance(0.01);
    model->checkIdle();
    EXPECT_EQ(model->phase(), Phase::Locked);
    EXPECT_EQ(model->lockReason(), vaulttexts::kIdle);

    // Locked, the check does nothing.
    ASSERT_TRUE(settle([&] { return !model->isBusy(); }));
    clock->advance(1000);
    model->checkIdle();
    EXPECT_EQ(onLockCalls, 1);
}

// Runs each trigger on a new, unlocked vault and compares the reason shown. The second half checks
// the order that sleep depends on: lock the store first, then report the key as forgotten.
TEST_F(VaultModelTest, EveryTriggerLocksWithItsReason) {
    FakeVaultLockSignals triggers;
    struct Case {
        const char* name;
        std::function<void(VaultModel&)> trigger;
        QString reason;
    };
    const std::vector<Case> cases = {
        {"leaving Tamrel", [&](VaultModel&) { emit triggers.leftApplication(); },
         vaulttexts::kLeft},
        {"sleep or a session change",
         [&](VaultModel&) { emit triggers.sleepingOrSessionChanged(); }, vaulttexts::kSleep},
        {"the window closing", [](VaultModel& m) { m.lock(vaulttexts::kWindowClosed); },
         vaulttexts::kWindowClosed},
        {"Lock now", [](VaultModel& m) { m.lockNow(); }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the folder gone, openUnlocked() finds no vault and can create one again.
        QDir(QString::fromStdString(vaultPath)).removeRecursively();
        openUnlocked();
        // Needed in each round because openUnlocked() builds a new model, which knows nothing of
        // the signals given to the last one.
        model->setLockSignals(&triggers);
        c.trigger(*model);
        ASSERT_TRUE(settle([&] { return model->phase() == Phase::Locked && !model->isBusy(); }));
        EXPECT_EQ(model->lockReason(), c.reason);
        EXPECT_EQ(onLockCalls, 1);
        // Also makes the final count right: after the loop it stands at 0, so the 1 expected at
        // the end is the sleep lock alone.
        onLockCalls = 0;
    }

    // Sleep lets go of its hold only once the key is gone.
    QDir(QString::fromStdString(vaultPath)).removeRecursively();
    openUnlocked();
    model->setLockSignals(&triggers);
    std::optional<VaultStatus> statusWhenForgotten;
    // Samples the store inside the callback. Read after the wait, the status would be locked even
    // if the key had been reported forgotten too early.
    triggers.onKeyForgotten = [&] { statusWhenForgotten = model->store().status(); };
    // The sleep case in the table has already been counted.
    triggers.forgotten = 0;
    emit triggers.sleepingOrSessionChanged();
    ASSERT_TRUE(settle([&] { return triggers.forgotten == 1; }));
    EXPECT_EQ(statusWhenForgotten, VaultStatus::locked);

    // Already locked: a trigger leaves the earlier reason and still lets sleep go on.
    ASSERT_TRUE(settle([&] { return !model->isBusy(); }));
    // Neither signal finds anything to lock, so the sleep reason is kept and onLock stays at one
    // call. The sleep signal must be answered all the same, which takes the count from 1 to 2.
    emit triggers.leftApplication();
    emit triggers.sleepingOrSessionChanged();
    ASSERT_TRUE(settle([&] { return triggers.forgotten == 2; }));
    EXPECT_EQ(model->lockReason(), vaulttexts::kSleep);
    EXPECT_EQ(onLockCalls, 1);
}

// A folder sits between two good files to show that a failure neither ends the run nor loses its
// place in the numbering.
TEST_F(VaultModelTest, ImportEncryptsFileAfterFileAndReportsEachFailure) {
    openUnlocked();
    const QString first = file("first.txt", "one");
    const QString folder = QString::fromStdString(temp.createFolder("originals/folder"));
    const QString third = file("third.txt", "three");
    QStringList progress;
    QObject::connect(model.get(), &VaultModel::activityChanged, model.get(), [&] {
        // The empty text at the end of the run is left out, so the list holds the progress lines
        // alone.
        if (!model->activity().isEmpty())
            progress << model->activity();
    });
    importAndWait({first, folder, third});

    EXPECT_EQ(progress, (QStringList{QStringLiteral("Encrypting file 1 of 3…"),
                                     QStringLiteral("Encrypting file 2 of 3…"),
                                     QStringLiteral("Encrypting file 3 of 3…")}));
    ASSERT_EQ(model->itemCount(), 2);
    // Items are listed newest first, while the imported originals keep the order of the import.
    // That is why original 1, third.txt, matches item 0 below.
    EXPECT_EQ(model->items()[0].name, "third.txt");
    EXPECT_EQ(model->items()[1].name, "first.txt");
    ASSERT_EQ(model->importedOriginalCount(), 2);
    EXPECT_EQ(model->importedOriginals()[0].sourcePath, first.toStdString());
    EXPECT_EQ(model->importedOriginals()[1].item, model->items()[0]);
    EXPECT_EQ(model->notice(),
              QStringLiteral("2 encrypted copies saved. Originals remain outside the vault."));
    EXPECT_EQ(
        model->errorMessage(),
        QStringLiteral("folder: ") +
            QString::fromUtf8(
                VaultError(VaultError::Kind::unsupportedFile, VaultError::Cause::folder).what()));
    EXPECT_EQ(model->activity(), QString());

    // A new run describes only itself; one file says "copy"; every file failing gives no notice.
    importAndWait({first});
    EXPECT_EQ(model->importedOriginalCount(), 1);
    EXPECT_EQ(model->notice(),
              QStringLiteral("1 encrypted copy saved. Originals remain outside the vault."));
    EXPECT_EQ(model->errorMessage(), QString());
    importAndWait({folder, QString::fromStdString(temp / "originals/missing")});
    EXPECT_EQ(model->importedOriginalCount(), 0);
    EXPECT_EQ(model->notice(), QString());
    // Two failures give two lines, joined by one line break.
    EXPECT_EQ(model->errorMessage().count(QLatin1Char('\n')), 1);
    // Two from the first run and one from the second: importing first.txt again adds another item
    // and does not replace the earlier one.
    EXPECT_EQ(model->itemCount(), 3);
}

// Stops the import inside the first of three files, locks, then lets it go on. Unlocking again
// shows what really reached the vault, and the message must agree with it.
TEST_F(VaultModelTest, LockDuringAnImportStopsBeforeTheNextFile) {
    openUnlocked();
    const QStringList files = {file("one.bin", std::string(3 << 20, 'x')), file("two.bin", "2"),
                               file("three.bin", "3")};
    // Set before the answer is given, so the first chunk of one.bin is sure to meet it.
    gated->holdNextEncryption();
    model->chooseFiles();
    model->answerImport(model->panelToken(), files);
    ASSERT_TRUE(gated->waitUntilHolding());
    model->lock(vaulttexts::kSleep);
    // Items and originals vanish with the lock itself, while the encryption is still held.
    EXPECT_EQ(model->itemCount(), 0);
    EXPECT_EQ(model->importedOriginalCount(), 0);
    // The import cannot end while its chunk is held, so the wait below would run out without this.
    gated->release();
    ASSERT_TRUE(settle([&] { return !model->isBusy(); }));
    EXPECT_EQ(model->phase(), Phase::Locked);
    EXPECT_EQ(model->notice(), QString());
    // The lock does not pass over the import in silence: it says what became of the files.
    const QString interrupted = model->errorMessage();

    // The message was copied beforehand because an unlock clears it.
    model->submitPassword(kVaultPassword, false);
    ASSERT_TRUE(settle([&] { return !model->isBusy(); }));
    ASSERT_EQ(model->phase(), Phase::Unlocked);
    // Whether one.bin was saved is left open, but two.bin and three.bin must not be there. With
    // one item the expected text is that for 1 of 3, with none that for 0 of 3.
    for (const VaultItem& item : model->items())
        EXPECT_EQ(item.name, "one.bin");
    EXPECT_LE(model->itemCount(), 1);
    EXPECT_EQ(interrupted,
              vaulttexts::importInterrupted(static_cast<std::size_t>(model->itemCount()), 3));
}

// Needs no fixture, as the texts depend on their arguments alone. The rows cover each change of
// wording: one file or several, none, some or all saved, and a remainder of one or more. With 3
// files, 1 saved leaves "the other 2" and 2 saved leave "the other one".
TEST(VaultModelTexts, AnInterruptedImportSaysWhatWasSaved) {
    const struct {
        std::size_t saved;
        std::size_t total;
        const char* text;
    } table[] = {
        {0, 1,
         "The vault locked while adding a file. It was not added: add it again after "
         "unlocking."},
        {1, 1, "The vault locked while adding a file. Its encrypted copy was saved."},
        {0, 3,
         "The vault locked while adding files. None of the 3 files was added: add them "
         "again after unlocking."},
        {1, 3,
         "The vault locked while adding files. 1 of 3 files was encrypted and saved; add "
         "the other 2 again after unlocking."},
        {2, 3,
         "The vault locked while adding files. 2 of 3 files were encrypted and saved; add "
         "the other one again after unlocking."},
        {3, 3, "The vault locked while adding files. All 3 encrypted copies were saved."},
    };
    for (const auto& row : table)
        EXPECT_EQ(vaulttexts::importInterrupted(row.saved, row.total), QString::fromUtf8(row.text))
            << row.saved << " of " << row.total;
    EXPECT_EQ(vaulttexts::exportInterrupted(false),
              QStringLiteral("The vault locked while exporting. No decrypted copy was saved."));
    EXPECT_EQ(vaulttexts::exportInterrupted(true),
              QStringLiteral("The vault locked as the export finished. The decrypted copy was "
                             "saved."));
}

// A refused name keeps the chooser open with the refusal in it (nothing on the page); a finished
// export closes it and says which folder the copy went to.
TEST_F(VaultModelTest, ExportRefusesBadNamesAndNeverReplacesAFile) {
    // The name checks and the no-overwrite rule are tested through one helper that tells a refusal
    // from a success by whether the chooser is still open.
    openUnlocked();
    importAndWait({file("report.txt", "the report")});
    ASSERT_EQ(model->itemCount(), 1);
    const QString id = QString::fromStdString(model->items()[0].id);
    const QString out = QString::fromStdString(temp.createFolder("out"));

    // Answers the chooser, opening it first when it is closed; true when it stays open.
    const auto exportAs = [&](const QString& name) {
        // After a refusal the chooser is open already, so the next name goes to the same one;
        // after a success it has closed and the item must be offered again.
        if (model->panel() == Panel::None) {
            model->exportItem(id);
            EXPECT_EQ(model->panel(), Panel::ExportCopy);
            EXPECT_EQ(model->panelFilename(), QStringLiteral("report.txt"));
        }
        model->answerExport(model->panelToken(), out, name);
        // EXPECT and not ASSERT, because this lambda returns a value.
        EXPECT_TRUE(settle([&] { return !model->isBusy(); }));
        return model->panel() == Panel::ExportCopy;
    };
    const auto refused = [&](const QString& name, const QString& reason) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(exportAs(name));
        EXPECT_EQ(model->panelError(), reason);
        EXPECT_EQ(model->errorMessage(), QString());
    };
    // Empty, the two folder entries, a path separator and a NUL character, which would cut the
    // name short wherever it is handled as a C string.
    for (const QString& bad : {QString(), QStringLiteral("."), QStringLiteral(".."),
                               QStringLiteral("a/b"), QStringLiteral("a") + QChar(0)}) {
        refused(bad, vaulttexts::kBadFilename);
        // Hidden entries are included, so a leftover whose name starts with a dot would be noticed
        // too.
        EXPECT_TRUE(QDir(out).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
    // Three dots are an ordinary name, unlike one or two, and the blanks around "spaced" must
    // survive: the file is read back under exactly the name given.
    for (const QString& good :
         {QStringLiteral("..."), QStringLiteral(" spaced "), QStringLiteral("report.txt")}) {
        SCOPED_TRACE(good.toStdString());
        EXPECT_FALSE(exportAs(good));
        EXPECT_EQ(model->errorMessage(), QString());
        EXPECT_EQ(model->panelError(), QString());
        EXPECT_EQ(model->notice(),
                  QStringLiteral("Decrypted copy exported. It is readable outside the vault.\n"
                                 "Saved in ") +
                      out);
        EXPECT_EQ(temp.read("out/" + good.toStdString()), "the report");
    }

    // The same name again, and a file that was there before: both refused in the chooser, both
    // untouched; another name in the same chooser then goes through.
    refused(QStringLiteral("report.txt"), vaultMessage(VaultError::Kind::destinationExists));
    // Placed in the folder by the test itself, to show that files the vault did not export are
    // protected as well.
    temp.createFile("out/mine.txt", "mine");
    refused(QStringLiteral("mine.txt"), vaultMessage(VaultError::Kind::destinationExists));
    EXPECT_EQ(temp.read("out/mine.txt"), "mine");
    EXPECT_EQ(temp.read("out/report.txt"), "the report");
    EXPECT_FALSE(exportAs(QStringLiteral("report copy.txt")));
    EXPECT_EQ(temp.read("out/report copy.txt"), "the report");
    EXPECT_EQ(model->panelError(), QString());
}

// Each chooser is known by its token, and an answer or a cancel with another token must change
// nothing. This matters because an answer can arrive after its chooser is gone.
TEST_F(VaultModelTest, ChoosersAnswerOnlyByTheCurrentToken) {
    openUnlocked();
    const QString original = file("a.txt", "a");

    // One chooser at a time; cancelled by its token only.
    model->chooseFiles();
    const int first = model->panelToken();
    // Ignored while the import chooser is open, so the id given here does not matter.
    model->exportItem(QStringLiteral("anything"));
    EXPECT_EQ(model->panel(), Panel::ImportFiles);
    model->cancelPanel(first + 1);
    EXPECT_EQ(model->panel(), Panel::ImportFiles);
    model->cancelPanel(first);
    EXPECT_EQ(model->panel(), Panel::None);
    // The right token, but its chooser has been cancelled, so the answer is dropped.
    model->answerImport(first, {original});
    EXPECT_FALSE(model->isBusy());

    // A lock closes the open chooser; its late answer does nothing, even once unlocked again
    // and with another chooser open.
    model->chooseFiles();
    const int beforeLock = model->panelToken();
    lockAndWait(vaulttexts::kLeft);
    EXPECT_EQ(model->panel(), Panel::None);
    model->answerImport(beforeLock, {original});
    EXPECT_FALSE(model->isBusy());
    model->submitPassword(kVaultPassword, false);
    ASSERT_TRUE(settle([&] { return !model->isBusy(); }));
    model->chooseFiles();
    // An import chooser is open again, so the kind of chooser matches and the token alone tells
    // the old answer from a current one. This would fail if a lock started the tokens afresh.
    model->answerImport(beforeLock, {original});
    EXPECT_FALSE(model->isBusy());
    EXPECT_EQ(model->panel(), Panel::ImportFiles);
    EXPECT_EQ(model->itemCount(), 0);

    // Not unlocked: no chooser opens.
    model->cancelPanel(model->panelToken());
    // With the chooser cancelled and the vault locked, the panel found below can come only from
    // the new request.
    lockAndWait();
    model->chooseFiles();
    EXPECT_EQ(model->panel(), Panel::None);
}

} // namespace
} // namespace tamrel::test
