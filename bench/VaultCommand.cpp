// tamrel-bench vault --dir DIR --password-file F FILE...: creates the vault in DIR when none exists
// (else unlocks it), imports the files, exports each into DIR/../exported, and prints one JSON
// line per step with its duration and throughput.

#include "BenchCommand.h"
#include "common/AtomicFile.h"
#include "common/Paths.h"
#include "vault/VaultStore.h"

#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>
#include <openssl/crypto.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace tamrel;
using Clock = std::chrono::steady_clock;

double vaultSecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Megabytes (10^6 bytes, as `openssl speed` counts them) per second.
double megabytesPerSecond(std::int64_t bytes, double seconds) {
    // A step too quick for the clock to measure reports 0 instead of dividing by zero. For
    // example, 50,000,000 bytes in 0.5 s give 50 / 0.5 = 100.
    return seconds > 0 ? static_cast<double>(bytes) / 1e6 / seconds : 0.0;
}

// std::endl flushes after each step, so the lines already printed survive when a later step
// throws.
void printVaultLine(const nlohmann::json& line) {
    std::cout << line.dump() << std::endl;
}

int runVault(const std::vector<std::string>& args) {
    std::string directory;
    std::string passwordFile;
    std::vector<std::string> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // A flag that comes last, with no value after it, falls through to the file list. Its own
        // setting then stays empty unless given earlier, and the check below refuses the run.
        if (args[i] == "--dir" && i + 1 < args.size())
            directory = args[++i];
        else if (args[i] == "--password-file" && i + 1 < args.size())
            passwordFile = args[++i];
        else
            files.push_back(paths::standardize(args[i]));
    }
    if (directory.empty() || passwordFile.empty())
        throw std::invalid_argument("--dir DIR and --password-file F are required");
    directory = paths::standardize(directory);

    // Text files often end in a line break that is not part of the password: "abc\r\n" becomes
    // "abc". A password that itself ends in a line break therefore cannot be given this way.
    std::string password = readFile(passwordFile, 4097);
    while (!password.empty() && (password.back() == '\n' || password.back() == '\r'))
        password.pop_back();

    VaultStore store(directory);
    // Started after the store is constructed, so the create or unlock figure leaves construction
    // out.
    auto start = Clock::now();
    if (store.status() == VaultStatus::notCreated) {
        store.create(password);
        printVaultLine({{"step", "create"}, {"seconds", vaultSecondsSince(start)}});
    } else {
        store.unlock(password);
        printVaultLine({{"step", "unlock"}, {"seconds", vaultSecondsSince(start)}});
    }
    // Neither import nor export takes the password, so it is wiped as soon as the vault is open.
    // OPENSSL_cleanse is used because a compiler may drop a plain memset of a buffer that is not
    // read again.
    OPENSSL_cleanse(password.data(), password.size());

    std::vector<VaultItem> imported;
    for (const std::string& file : files) {
        start = Clock::now();
        VaultItem item = store.importFile(file);
        // Read once, before printing, so the duration and the throughput agree and output is not
        // timed.
        const double seconds = vaultSecondsSince(start);
        printVaultLine({{"step", "import"},
                        {"name", item.name},
                        {"id", item.id},
                        {"bytes", item.size},
                        {"seconds", seconds},
                        {"mb_per_s", megabytesPerSecond(item.size, seconds)}});
        imported.push_back(std::move(item));
    }

    // A sibling of the vault folder: a vault in /tmp/run/vault exports to /tmp/run/exported.
    const std::string exported = paths::join(paths::parent(directory), "exported");
    createDirectories(exported, 0700);
    for (const VaultItem& item : imported) {
        // The id keeps names apart across runs: an export never replaces a file.
        const std::string destination = paths::join(exported, item.id + "-" + item.name);
        start = Clock::now();
        store.exportFile(item.id, destination);
        const double seconds = vaultSecondsSince(start);
        printVaultLine({{"step", "export"},
                        {"name", item.name},
                        {"id", item.id},
                        {"bytes", item.size},
                        {"path", destination},
                        {"seconds", seconds},
                        {"mb_per_s", megabytesPerSecond(item.size, seconds)}});
    }
    // Comes after the last export, since the loops above work on the opened vault.
    store.lock();
    return 0;
}

const tamrel::bench::BenchRegistration vaultRegistration{
    "vault", {"--dir DIR --password-file F FILE...", &runVault}};

} // namespace
