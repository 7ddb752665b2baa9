// tamrel-bench vault-model --dir DIR --password-file F FILE: runs create (or unlock), import,
// export and lock through the vault model, headless, and prints
// {"unlock_ms":…,"import_mb_s":…,"export_mb_s":…}. The vault is created when DIR holds none,
// then locked and unlocked again so the unlock is timed either way; the export goes to
// DIR/../exported under the item's id.

#include "BenchCommand.h"
#include "common/AtomicFile.h"
#include "common/Paths.h"
#include "model/SystemClock.h"
#include "model/VaultModel.h"
#include "vault/VaultStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <stdexcept>

namespace {

using namespace tamrel;
using SteadyClock = std::chrono::steady_clock;

// Runs the event loop until the model is no longer busy.
void waitUntilIdle(VaultModel& model) {
    // No deadline here, unlike the scenes' waitFor: a model that never turns idle keeps the
    // command waiting. Events must be processed in the loop for the model's queued results to
    // arrive.
    while (model.isBusy())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

double secondsSince(SteadyClock::time_point start) {
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// The model reports a failed step through its phase and error message, not to the caller. Throwing
// here ends the command before the JSON line, so the timings of a failed step are not printed.
void requirePhase(const VaultModel& model, VaultModel::Phase phase, const char* step) {
    if (model.phase() != phase)
        throw std::runtime_error(std::string(step) +
                                 " failed: " + model.errorMessage().toStdString());
}

// Timings are gathered step by step and printed only at the end. The order matters: the vault must
// be locked before the timed unlock, and unlocked before import, whose item the export then uses.
int runVaultModel(const std::vector<std::string>& args) {
    std::string directory;
    std::string passwordFile;
    std::string file;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--dir" && i + 1 < args.size())
            directory = args[++i];
        else if (args[i] == "--password-file" && i + 1 < args.size())
            passwordFile = args[++i];
        else
            file = paths::standardize(args[i]);
    }
    if (directory.empty() || passwordFile.empty() || file.empty())
        throw std::invalid_argument("--dir DIR, --password-file F and one FILE are required");
    directory = paths::standardize(directory);
    std::string secret = readFile(passwordFile, 4097);
    // Line ends at the end of the file are not part of the password: "abc\r\n" becomes "abc".
    // Spaces are kept.
    while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r'))
        secret.pop_back();
    QString password = QString::fromStdString(secret);
    // Overwrites the plain bytes in a way the compiler can't drop as a dead store. The QString
    // made above is a separate copy and is wiped after its last use.
    OPENSSL_cleanse(secret.data(), secret.size());

    // QCoreApplication keeps references to argc and argv, so they are declared before it and
    // outlive it. The model comes later still and is destroyed while the application exists.
    int argc = 1;
    char name[] = "tamrel-bench";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> application;
    if (!QCoreApplication::instance())
        application = std::make_unique<QCoreApplication>(argc, argv);

    VaultModel model(std::make_unique<VaultStore>(directory), std::make_shared<SystemClock>());
    model.load();
    while (model.phase() == VaultModel::Phase::Loading)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // The second argument of submitPassword tells creating (true) from unlocking (false). A new
    // vault is left unlocked, so it is locked again to give the timed unlock below the same start
    // as an existing vault.
    if (model.phase() == VaultModel::Phase::NotCreated) {
        model.submitPassword(password, true);
        waitUntilIdle(model);
        requirePhase(model, VaultModel::Phase::Unlocked, "create");
        model.lockNow();
        waitUntilIdle(model);
    }

    auto start = SteadyClock::now();
    model.submitPassword(password, false);
    waitUntilIdle(model);
    const double unlockSeconds = secondsSince(start);
    requirePhase(model, VaultModel::Phase::Unlocked, "unlock");
    // Both submitPassword calls are done, so this copy of the password is overwritten; nothing
    // below may use it.
    password.fill(QChar());

    start = SteadyClock::now();
    model.chooseFiles();
    // Answers the file panel in the user's place. The token is read after chooseFiles so that it
    // belongs to the request just made; the export below follows the same pattern.
    model.answerImport(model.panelToken(), {QString::fromStdString(file)});
    waitUntilIdle(model);
    const double importSeconds = secondsSince(start);
    // One file went in, so exactly one original must be listed; anything else counts as a failed
    // import.
    if (model.importedOriginals().size() != 1)
        throw std::runtime_error("import failed: " + model.errorMessage().toStdString());
    const VaultItem item = model.importedOriginals().front().item;

    // A sibling of the vault folder: /data/vault exports to /data/exported. It is made before the
    // clock starts, open to its owner only, because the exported file is no longer protected by
    // the vault.
    const std::string exported = paths::join(paths::parent(directory), "exported");
    createDirectories(exported, 0700);
    start = SteadyClock::now();
    model.exportItem(QString::fromStdString(item.id));
    model.answerExport(model.panelToken(), QString::fromStdString(exported),
                       QString::fromStdString(item.id + "-" + item.name));
    waitUntilIdle(model);
    const double exportSeconds = secondsSince(start);
    // The notice is what tells a finished export from a failed one; being idle again only says
    // that the work ended.
    if (model.notice() != vaulttexts::kExported)
        throw std::runtime_error("export failed: " + model.errorMessage().toStdString());

    model.lockNow();
    waitUntilIdle(model);
    // Decimal megabytes per second: 50,000,000 bytes in 0.5 s give 100. A time of zero gives 0
    // instead of a division by zero.
    const auto rate = [&item](double seconds) {
        return seconds > 0 ? static_cast<double>(item.size) / 1e6 / seconds : 0.0;
    };
    std::cout << nlohmann::json{{"unlock_ms", unlockSeconds * 1000.0},
                                {"import_mb_s", rate(importSeconds)},
                                {"export_mb_s", rate(exportSeconds)}}
                     .dump()
              << std::endl;
    return 0;
}

const tamrel::bench::BenchRegistration vaultModelRegistration{
    "vault-model", {"--dir DIR --password-file F FILE", &runVaultModel}};

} // namespace
