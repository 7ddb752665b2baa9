// The vault screen in each phase: no vault yet, unlocked with files, adding files, and locked
// with the reason the lock gives.

#include "ScreenScene.h"
#include "model/AppModel.h"
#include "model/AppSection.h"
#include "model/VaultModel.h"
#include "window/TamrelRuntime.h"

#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace tamrel::bench {

namespace {

// Shared by all scenes, because a vault created by one is unlocked again by the next.
const QString kScenePassword = QStringLiteral("scene password for pictures");

// Files to add, kept for the whole run.
QTemporaryDir& vaultSceneFiles() {
    // Built on the first call, so a run that draws none of these scenes makes no folder; removed
    // with its contents when the program exits.
    static QTemporaryDir folder;
    return folder;
}

// Leaves an existing file as it is, so a repeated name keeps its first size. The path is returned
// even when the file could not be opened.
QString writeSceneFile(const QString& name, qint64 size) {
    const QString path = vaultSceneFiles().path() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly)) {
        // At most 4096 bytes are written, so a 4,000,000,000 byte file needs no buffer of that
        // size; resize then stretches it to the full length.
        file.write(QByteArray(static_cast<int>(std::min<qint64>(size, 4096)), 'v'));
        file.resize(size); // sparse beyond the first bytes
    }
    return path;
}

void showVault(SceneContext& context) {
    context.model.setSection(AppSection::vault);
    VaultModel& vault = context.runtime.vault();
    context.waitFor([&vault] { return vault.phase() != VaultModel::Phase::Loading; });
}

// Unlocked (created first when there is none), idle.
void openVault(SceneContext& context) {
    showVault(context);
    VaultModel& vault = context.runtime.vault();
    // Work left from before must end first, or the phase read next could still change.
    context.waitFor([&vault] { return !vault.isBusy(); });
    // In any other phase, such as already unlocked, no password is submitted.
    if (vault.phase() == VaultModel::Phase::NotCreated ||
        vault.phase() == VaultModel::Phase::Locked)
        vault.submitPassword(kScenePassword, vault.phase() == VaultModel::Phase::NotCreated);
    context.waitFor([&vault] { return !vault.isBusy(); }, 30);
}

// With `wait` false it returns while the import is still running, which is the state the importing
// scene shows.
void addFiles(SceneContext& context, const QStringList& files, bool wait) {
    VaultModel& vault = context.runtime.vault();
    vault.chooseFiles();
    vault.answerImport(vault.panelToken(), files);
    if (wait)
        context.waitFor([&vault] { return !vault.isBusy(); }, 30);
}

// Waits for the lock to finish before leaving the page, so that the next scene does not start on a
// busy vault.
void lockVault(SceneContext& context) {
    VaultModel& vault = context.runtime.vault();
    vault.lockNow();
    context.waitFor([&vault] { return !vault.isBusy(); });
    context.model.setSection(AppSection::overview);
}

// The order counts: nothing here deletes a vault, so the scene without one has to come before
// those that create it.
const SceneRegistration vaultScenes{{
    {.name = "vault-not-created",
     .prepare = showVault,
     .finish = [](SceneContext& context) { context.model.setSection(AppSection::overview); }},
    {.name = "vault-unlocked",
     .prepare =
         [](SceneContext& context) {
             openVault(context);
             // Files stay in the vault between scenes, so they are added only when it is empty;
             // otherwise the list would show them twice.
             if (context.runtime.vault().itemCount() == 0)
                 addFiles(context,
                          {writeSceneFile(QStringLiteral("Passport scan.pdf"), 2'400'000),
                           writeSceneFile(QStringLiteral("Tax return 2025.pdf"), 860'000),
                           writeSceneFile(QStringLiteral("Family photos.zip"), 148'000'000)},
                          true);
         },
     .finish = lockVault},
    {.name = "vault-importing",
     .prepare =
         [](SceneContext& context) {
             openVault(context);
             addFiles(context, {writeSceneFile(QStringLiteral("Archive.tar"), 4'000'000'000)},
                      false);
         },
     .finish = lockVault},
    {.name = "vault-locked",
     .prepare =
         [](SceneContext& context) {
             openVault(context);
             // Uses lock with a reason instead of lockNow, since the locked page is to show that
             // reason. The vault is locked already when the scene ends, so finish only changes the
             // section.
             context.runtime.vault().lock(vaulttexts::kLeft);
             VaultModel& vault = context.runtime.vault();
             context.waitFor([&vault] { return !vault.isBusy(); });
         },
     .finish = [](SceneContext& context) { context.model.setSection(AppSection::overview); }},
}};

} // namespace

} // namespace tamrel::bench
