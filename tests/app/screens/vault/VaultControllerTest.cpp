/*
 * Tests the controller behind the vault screen against real models and a vault directory on disk.
 * The fixture opens the app models, then builds a vault model over the same data directory and
 * hands it to the controller. Each step that works in the background is awaited by spinning the
 * event loop until a condition holds, so a check made without such a wait asserts an immediate
 * effect. The large listing is written straight into the sealed manifest, which has to happen
 * after the vault is created and before the model loads it.
 */
#include "screens/vault/VaultController.h"

#include "model/AppPlans.h"
#include "model/VaultModel.h"
#include "screens/vault/VaultRules.h"
#include "support/ManualClock.h"
#include "support/ModelHarness.h"
#include "vault/VaultCrypto.h"
#include "vault/VaultFormat.h"
#include "vault/VaultStore.h"

#include <QAbstractItemModelTester>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace tamrel {
namespace {

using test::ModelHarness;
using Phase = VaultModel::Phase;

// Sealing a listing and opening the vault both use this password; with two different ones the
// rewritten manifest would not decrypt.
const QString kControllerPassword = QStringLiteral("correct horse battery");

// A store with a cheap key derivation, for vaults a test writes itself.
class ControllerVaultStore final : public VaultStore {
public:
    // The store, the envelope decoding and the key derivation in sealListing all take this count.
    // They must agree, or the derived key would differ from the one the store derives.
    static constexpr std::uint32_t kIterations = 1000;
    explicit ControllerVaultStore(std::string directory)
        : VaultStore(std::move(directory), Tuning{kIterations, true}) {}
};

// The span only views the text and copies nothing, so the string must outlive its use. Temporaries
// passed within a call last until that call's full statement ends.
std::span<const std::uint8_t> controllerBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Seals `items` into the manifest of the vault at `directory` (made with the controller's
// password), as a writer holding the key would: a large listing without importing every file.
void sealListing(const std::string& directory, const std::vector<VaultItem>& items) {
    // The manifest must already exist, because its envelope supplies the salt. Only the sealed
    // part is replaced below.
    const std::string path = directory + "/" + vaultformat::kManifestName;
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    vaultformat::Envelope envelope =
        vaultformat::decodeEnvelope(text.str(), ControllerVaultStore::kIterations);
    // Deriving from the salt already in the envelope gives the key the store will derive when it
    // opens the vault with the same password.
    const auto key = vaultcrypto::deriveMasterKey(kControllerPassword.toStdString(),
                                                  controllerBytes(envelope.salt),
                                                  ControllerVaultStore::kIterations);
    const std::string plaintext = vaultformat::encodeManifest(items);
    // The cipher writes through a raw pointer, so the buffer gets its full size first: the
    // plaintext plus the fixed overhead of sealing.
    envelope.sealedManifest.assign(plaintext.size() + vaultcrypto::kSealOverhead, '\0');
    // The additional authenticated data is built from the salt. Opening fails unless the same
    // bytes are presented, so the salt must stay as it was read.
    vaultcrypto::GcmCipher(*key).seal(
        controllerBytes(vaultformat::manifestAad(envelope.salt)), controllerBytes(plaintext),
        reinterpret_cast<std::uint8_t*>(envelope.sealedManifest.data()));
    // The temporary stream closes at the end of this statement, so the new manifest is written out
    // before a model can load it.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << vaultformat::encodeEnvelope(envelope);
}

// Item `index` of a made-up listing; a higher index was added later.
VaultItem listedItem(int index) {
    char id[40];
    // The index becomes eight upper-case hex digits, so 449 gives 000001C1. The identifier has 36
    // characters and fits the buffer with its terminator.
    std::snprintf(id, sizeof id, "%08X-0000-4000-8000-00000000ABCD", static_cast<unsigned>(index));
    VaultItem item;
    item.id = id;
    item.name = "file-" + std::to_string(index) + ".txt";
    // A fixed size keeps the expected totals simple: 450 items make 450,000 bytes.
    item.size = 1000;
    item.importedAt = 800'000'000.0 + index;
    item.sha256 = std::string(64, 'a');
    return item;
}

// Member order matters: the vault path is built from the models' data directory, and the
// controller, declared last, is destroyed before the models it points to.
struct VaultControllerFixture {
    ModelHarness models;
    std::shared_ptr<test::ManualClock> clock = std::make_shared<test::ManualClock>();
    std::string vaultPath = models.dataDirectory + "/Vault";
    std::unique_ptr<VaultModel> vault;
    VaultController controller;

    // Folders named in `connected` are connected before the models open; with none given, that
    // step is skipped.
    explicit VaultControllerFixture(const std::vector<std::string>& connected = {}) {
        if (!connected.empty())
            models.connect(connected);
        models.open();
        models.settle();
        controller.setModel(models.model.get());
    }
    ~VaultControllerFixture() {
        // The controller holds a plain pointer to the vault model, so it lets go of it before the
        // model is destroyed.
        controller.setVault(nullptr);
        vault.reset();
        clock->wakeAll();
    }

    // Runs the event loop until the condition holds, for at most 20 seconds, and returns false on
    // a timeout. The limit costs nothing when the work finishes early.
    static bool settle(const std::function<bool()>& done) { return QTest::qWaitFor(done, 20'000); }

    // A model over the vault as it is on disk, loaded and unlocked.
    void openVault() {
        vault =
            std::make_unique<VaultModel>(std::make_unique<ControllerVaultStore>(vaultPath), clock);
        controller.setVault(vault.get());
        vault->load();
        // The phase is only meaningful once loading is over, and the next line chooses between
        // creating and unlocking by it.
        ASSERT_TRUE(settle([&] { return vault->phase() != Phase::Loading; }));
        // The flag is true only when no vault exists yet, so this one helper creates a fresh vault
        // or unlocks one that a test prepared.
        vault->submitPassword(kControllerPassword, vault->phase() == Phase::NotCreated);
        ASSERT_TRUE(settle([&] { return vault->phase() == Phase::Unlocked && !vault->isBusy(); }));
    }
    void lockAndUnlock() {
        vault->lockNow();
        ASSERT_TRUE(settle([&] { return !vault->isBusy(); }));
        ASSERT_EQ(vault->phase(), Phase::Locked);
        vault->submitPassword(kControllerPassword, false);
        ASSERT_TRUE(settle([&] { return vault->phase() == Phase::Unlocked && !vault->isBusy(); }));
    }
    // Finds the role number by its name, as QML would address it. The name must match a role
    // exactly, since a lookup that finds nothing yields role 0. The cast is there because this
    // helper is const and files() is reached through a non-const controller.
    QString rowText(int row, const char* role) const {
        const auto* files = const_cast<VaultController&>(controller).files();
        const int key = files->roleNames().key(role);
        return files->data(files->index(row, 0), key).toString();
    }
    bool rowDivider(int row) const {
        const auto* files = const_cast<VaultController&>(controller).files();
        return files->data(files->index(row, 0), files->roleNames().key("divider")).toBool();
    }
};

// The rows are the vault's newest files a page at a time, each with its export identifier and a
// divider unless it is the vault's last; the summary counts every file. Locking empties them, and
// a vault opened again lists its first page again.
TEST(VaultControllerTest, RowsFollowTheVaultAPageAtATime) {
    // Sets the default locale so that the texts compared below do not depend on the machine; the
    // system's locale is put back at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    VaultControllerFixture fixture;
    {
        // The store lives only in this block, so it is gone before the manifest it created is
        // rewritten.
        ControllerVaultStore store(fixture.vaultPath);
        store.create(kControllerPassword.toStdString());
    }
    std::vector<VaultItem> listing;
    for (int index = 0; index < 450; ++index)
        listing.push_back(listedItem(index));
    sealListing(fixture.vaultPath, listing);
    // Attached while the list is still empty, so it watches the rows arrive, page and vanish. In
    // this mode a broken model contract is logged as a warning and does not fail the test.
    QAbstractItemModelTester tester(fixture.controller.files(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    fixture.openVault();
    VaultController& controller = fixture.controller;

    // Pages hold 200 rows, so 450 files arrive as 200, 400 and then 450.
    ASSERT_EQ(controller.files()->rowCount(), 200);
    EXPECT_EQ(fixture.rowText(0, "name"), QStringLiteral("file-449.txt")) << "newest first";
    EXPECT_EQ(fixture.rowText(0, "identifier"),
              QStringLiteral("vault-export-000001C1-0000-4000-8000-00000000ABCD"));
    // Row 199 ends the page but not the vault, so its divider stays. The rule looks at the whole
    // listing, not at the rows loaded so far.
    EXPECT_TRUE(fixture.rowDivider(199)) << "more files follow the page";
    EXPECT_EQ(controller.summaryText(), vaultSummaryText(450, 450'000));
    EXPECT_EQ(controller.page()->countText(), QStringLiteral("200 of 450 files"));

    controller.page()->loadMore();
    EXPECT_EQ(controller.files()->rowCount(), 400);
    controller.page()->loadMore();
    ASSERT_EQ(controller.files()->rowCount(), 450);
    EXPECT_EQ(fixture.rowText(449, "name"), QStringLiteral("file-0.txt"));
    EXPECT_FALSE(fixture.rowDivider(449)) << "the vault's last file";
    EXPECT_TRUE(fixture.rowDivider(448));
    EXPECT_FALSE(controller.page()->hasMore());

    fixture.vault->lockNow();
    // Checked without waiting: the rows must be gone when lockNow returns, while the vault is
    // still busy.
    EXPECT_EQ(controller.files()->rowCount(), 0) << "a lock empties the rows at once";
    EXPECT_EQ(controller.summaryText(), vaultSummaryText(0, 0));
    ASSERT_TRUE(fixture.settle([&] { return !fixture.vault->isBusy(); }));
    fixture.vault->submitPassword(kControllerPassword, false);
    ASSERT_TRUE(fixture.settle([&] { return fixture.vault->phase() == Phase::Unlocked; }));
    // 200 and not 450: the two further pages loaded before the lock are not remembered.
    EXPECT_EQ(controller.files()->rowCount(), 200);
    QLocale::setDefault(QLocale::system());
}

// The password card's rule adds what only the controller knows: nothing is submitted while the
// vault is busy.
TEST(VaultControllerTest, NothingIsSubmittedWhileTheVaultIsBusy) {
    VaultControllerFixture fixture;
    VaultController& controller = fixture.controller;
    const QString twelve = QStringLiteral("abcdefghijkl");
    EXPECT_TRUE(controller.canSubmit(false, QStringLiteral("x"), {}, false)) << "no vault yet";
    fixture.openVault();
    // The vault is already unlocked here, yet the create card's values pass: the answer depends on
    // those values and on busy, not on the phase.
    EXPECT_TRUE(controller.canSubmit(true, twelve, twelve, true));
    fixture.vault->lockNow();
    // No wait may come before this, as running the event loop could let the lock finish and leave
    // nothing busy to test.
    ASSERT_TRUE(fixture.vault->isBusy());
    EXPECT_FALSE(controller.canSubmit(false, QStringLiteral("x"), {}, false));
    EXPECT_FALSE(controller.canSubmit(true, twelve, twelve, true));
    ASSERT_TRUE(fixture.settle([&] { return !fixture.vault->isBusy(); }));
    EXPECT_TRUE(controller.canSubmit(false, QStringLiteral("x"), {}, false));
}

// "Review originals…" hands the whole latest import to the plans: a reviewed Trash plan when
// every original lies in a connected folder, the plans' refusal otherwise, nothing without one.
TEST(VaultControllerTest, ReviewOriginalsHandsTheLatestImportToThePlans) {
    VaultControllerFixture fixture({"Work"});
    VaultController& controller = fixture.controller;
    fixture.openVault();
    AppPlans* plans = fixture.models.model->plans();

    controller.reviewOriginals();
    // Gives a wrongly started review time to show itself before the checks that there is none.
    fixture.models.settle();
    EXPECT_FALSE(plans->isVaultOriginalReview()) << "no import, no review";
    EXPECT_FALSE(plans->proposedPlan());

    const auto importAll = [&](const QStringList& paths) {
        fixture.vault->chooseFiles();
        // The token is read after the chooser is opened, so the answer belongs to that request.
        fixture.vault->answerImport(fixture.vault->panelToken(), paths);
        ASSERT_TRUE(fixture.settle([&] { return !fixture.vault->isBusy(); }));
        // The count covers the latest import alone: after two files and then one, it is 1 and not
        // 3.
        ASSERT_EQ(fixture.vault->importedOriginalCount(), paths.size());
    };
    const QString inside =
        QString::fromStdString(fixture.models.home.createFile("Work/report.txt", "r"));
    const QString second =
        QString::fromStdString(fixture.models.home.createFile("Work/notes.txt", "n"));
    importAll({inside, second});
    controller.reviewOriginals();
    // The review is marked at once, while the plan itself is worked out later and has to be
    // awaited.
    EXPECT_TRUE(plans->isVaultOriginalReview());
    ASSERT_TRUE(fixture.settle([&] {
        fixture.models.settle();
        return plans->proposedPlan().has_value();
    }));
    EXPECT_EQ(plans->proposedPlan()->items.size(), 2u);

    const QString outside =
        QString::fromStdString(fixture.models.home.createFile("Elsewhere/away.txt", "a"));
    // This import replaces the earlier one, so the review now concerns only a file outside the
    // connected "Work" folder.
    importAll({outside});
    controller.reviewOriginals();
    fixture.models.settle();
    EXPECT_TRUE(fixture.models.model->errorMessage().has_value());
    EXPECT_TRUE(fixture.models.model->errorMessage()->startsWith(
        QStringLiteral("Your encrypted copies are saved.")));
}

// New Folder in the export chooser: a name is made as typed, or refused with the reason.
TEST(VaultControllerTest, NewFolderIsMadeOrRefusedWithItsReason) {
    VaultControllerFixture fixture;
    const QString parent = QString::fromStdString(fixture.models.home.createFolder("Exports"));
    fixture.models.home.createFolder("Exports/Taken");
    // The expected refusal doubles as the verdict: an empty text means the folder is made, and
    // only those rows are looked up on disk. "  spaced  " must exist with its blanks, so names are
    // not trimmed.
    const struct {
        const char* name;
        const char* refusal; // empty: made
    } table[] = {
        {"Copies", ""},
        {"  spaced  ", ""},
        {"", "Choose a folder name without path separators."},
        {".", "Choose a folder name without path separators."},
        {"..", "Choose a folder name without path separators."},
        {"a/b", "Choose a folder name without path separators."},
        {".hidden", "Choose a name that does not start with a dot: such folders are hidden."},
        {"Taken", "Something named \u201cTaken\u201d is already here. Choose another name."},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const QString name = QString::fromUtf8(row.name);
        EXPECT_EQ(fixture.controller.createFolder(parent, name), QString::fromUtf8(row.refusal));
        if (*row.refusal == '\0') {
            EXPECT_TRUE(std::filesystem::is_directory((parent + u'/' + name).toStdString()));
        }
    }
    // A failure of the system says what to do about it, not only the system's words.
    const struct {
        QString parent;
        QString name;
        const char* refusal;
    } failures[] = {
        {parent + QStringLiteral("/Missing"), QStringLiteral("x"),
         "The folder could not be made: No such file or directory. The folder is no longer "
         "there: choose it again, then try again."},
        {parent, QString(300, u'n'),
         "The folder could not be made: File name too long. Choose a shorter name, or a folder "
         "nearer the top, then try again."},
    };
    for (const auto& row : failures)
        EXPECT_EQ(fixture.controller.createFolder(row.parent, row.name).toStdString(), row.refusal);
}

} // namespace
} // namespace tamrel
