// Every file Tamrel reads or locks in its data folder, with something else in its place: a
// folder, a pipe, a link (to a good copy of the file, or to nothing) or a file far too large. Each
// is kept aside as it is, under its damaged name (a link itself, never what it points at), and
// what reads it starts anew; the library always opens. Only the vault's own records, which hold
// or lead to the user's encrypted files, are never moved: the vault refuses them with its
// sentence, and the library opens all the same.

#include "common/AtomicFile.h"
#include "index/IntelligenceError.h"
#include "integration/SingleInstance.h"
#include "model/CleanupModel.h"
#include "model/CleanupWorkspaceRules.h"
#include "support/ModelHarness.h"
#include "support/TaskProbe.h"
#include "vault/VaultError.h"
#include "vault/VaultStore.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tamrel::test {
namespace {

enum class Intruder { folder, pipe, link, danglingLink, oversized };

const char* intruderName(Intruder intruder) {
    switch (intruder) {
    case Intruder::folder:
        return "folder";
    case Intruder::pipe:
        return "pipe";
    case Intruder::link:
        return "link to a good copy";
    case Intruder::danglingLink:
        return "link to nothing";
    case Intruder::oversized:
        return "file over 64 MiB";
    }
    return "";
}

// The file type at `path` without following a link; 0 when nothing is there.
mode_t typeAt(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

// A vault made quickly: the key derivation's strength is no matter here.
class QuickVaultStore final : public VaultStore {
public:
    explicit QuickVaultStore(std::string directory)
        : VaultStore(std::move(directory), Tuning{1000, true}) {}
};

// A data folder from an earlier run: Docs connected and indexed with one file, settings saved,
// and, when asked, a vault made. Each case then reopens it with an intruder planted.
struct EarlierDataFolder {
    ModelHarness h;
    std::string docs;
    std::string file;

    explicit EarlierDataFolder(bool withVault) {
        docs = h.connect({"Docs"})[0];
        file = h.home.createFile("Docs/kept.txt", "kept from before");
        h.open(/*automaticallyScan=*/true);
        h.settle();
        EXPECT_EQ(h.model->files()->size(), 1u);
        h.model.reset();
        h.settle();
        if (withVault)
            QuickVaultStore(data("Vault")).create("a long enough password");
    }

    std::string data(const std::string& name) const { return h.dataDirectory + "/" + name; }

    // Reopens the library, as a launch does; true when it opened without a word.
    AppModel& reopen() {
        AppModel& model = h.open(/*automaticallyScan=*/true);
        h.settle();
        return model;
    }

    // A good copy of the file at `name` (or of `fallback` when there is none), outside the data
    // folder, for a link to point at.
    std::string goodCopy(const std::string& name, const std::string& fallback) {
        const std::string copy =
            h.home / ("good-" + std::filesystem::path(name).filename().string());
        if (typeAt(data(name)) == S_IFREG || typeAt(data(name)) == S_IFDIR)
            std::filesystem::copy(data(name), copy, std::filesystem::copy_options::recursive);
        else
            writeFileAtomically(copy, fallback, 0600);
        return copy;
    }

    void plant(const std::string& name, Intruder intruder, const std::string& target) {
        const std::string path = data(name);
        std::filesystem::remove_all(path);
        switch (intruder) {
        case Intruder::folder:
            ASSERT_EQ(::mkdir(path.c_str(), 0700), 0);
            break;
        case Intruder::pipe:
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            break;
        case Intruder::link:
            ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
            break;
        case Intruder::danglingLink:
            ASSERT_EQ(::symlink((h.home / "nothing-here").c_str(), path.c_str()), 0);
            break;
        case Intruder::oversized:
            ASSERT_EQ(::close(::open(path.c_str(), O_WRONLY | O_CREAT, 0600)), 0);
            ASSERT_EQ(::truncate(path.c_str(), (64 << 20) + 1), 0);
            break;
        }
    }
};

// What a file holds, or the names and contents a folder holds.
std::string contentsOf(const std::string& path) {
    if (typeAt(path) != S_IFDIR)
        return readFile(path);
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        all += entry.path().filename().string() + "=" + contentsOf(entry.path()) + ";";
    return all;
}

// The library opened and lists the file indexed before.
void expectLibraryOpen(AppModel& model, const EarlierDataFolder& folder) {
    EXPECT_TRUE(model.isLoaded());
    ASSERT_EQ(model.files()->size(), 1u);
    EXPECT_EQ(model.files()->front().path, folder.file);
}

void expectOpensSilently(EarlierDataFolder& folder) {
    AppModel& model = folder.reopen();
    EXPECT_FALSE(model.errorMessage()) << model.errorMessage()->toStdString();
    expectLibraryOpen(model, folder);
}

// The cleanup workspace over the data folder, loaded as the window loads it.
void expectCleanupStarts(EarlierDataFolder& folder, const std::string& keptAs) {
    CleanupModel::Environment environment;
    environment.dataDirectory = folder.h.dataDirectory;
    environment.home = folder.h.home.path();
    environment.clock = folder.h.clock;
    environment.executor = folder.h.executor;
    environment.serviceExecutor = folder.h.executor;
    environment.readVolume = [](const std::string&) { return std::optional<CleanupVolume>(); };
    environment.runningExclusions = [] { return std::vector<std::string>{}; };
    CleanupModel cleanup(std::move(environment));
    auto loading = probe(cleanup.load());
    folder.h.settle();
    ASSERT_TRUE(loading->done);
    EXPECT_FALSE(cleanup.errorMessage()) << cleanup.errorMessage()->toStdString();
    EXPECT_TRUE(cleanup.hasService());
    EXPECT_NE(cleanup.notice().value_or("").toStdString().find(keptAs), std::string::npos)
        << cleanup.notice().value_or("(no notice)").toStdString();
    expectOpensSilently(folder);
}

// A damaged index is said with its rebuild; the rebuild moves it aside and the library opens.
void expectIndexRebuilt(EarlierDataFolder& folder) {
    AppModel& model = folder.reopen();
    ASSERT_TRUE(model.errorMessage());
    EXPECT_EQ(model.errorMessage()->toStdString(), IntelligenceError::kDamagedSentence);
    ASSERT_TRUE(model.folders()->canRebuildIndex());
    model.folders()->rebuildIndex();
    folder.h.settle();
    EXPECT_FALSE(model.errorMessage()) << model.errorMessage()->toStdString();
    expectLibraryOpen(model, folder);
}

struct DataFile {
    std::string name;                  // in the data folder
    std::optional<std::string> keptAs; // none: left where it is
    std::vector<Intruder> intruders;
    std::string goodContents; // what a link points at when the file was never written
    std::function<void(EarlierDataFolder&)> start; // starts what reads it and checks it works
};

const std::vector<Intruder> kAnyKind = {Intruder::folder, Intruder::pipe, Intruder::link,
                                        Intruder::danglingLink};
const std::vector<Intruder> kAnyKindOrSize = {Intruder::folder, Intruder::pipe, Intruder::link,
                                              Intruder::danglingLink, Intruder::oversized};

std::vector<DataFile> dataFiles() {
    const auto indexFile = [](const std::string& suffix) {
        return DataFile{"index.sqlite" + suffix, "index-damaged.sqlite" + suffix, kAnyKind, "",
                        expectIndexRebuilt};
    };
    return {
        {"preferences.json", "preferences-damaged.json", kAnyKindOrSize, "{}",
         [](EarlierDataFolder& folder) {
             AppModel& model = folder.reopen();
             ASSERT_TRUE(model.errorMessage());
             const std::string alert = model.errorMessage()->toStdString();
             EXPECT_EQ(alert.rfind("The settings file preferences.json is damaged: ", 0), 0u)
                 << alert;
             EXPECT_NE(alert.find("It was kept as preferences-damaged.json"), std::string::npos)
                 << alert;
             expectLibraryOpen(model, folder);
             ASSERT_EQ(model.folders()->roots().size(), 1u);
             EXPECT_EQ(model.folders()->roots()[0].path, folder.docs);
         }},
        {"actions.json", "actions-damaged.json", kAnyKindOrSize, "[]",
         [](EarlierDataFolder& folder) {
             AppModel& model = folder.reopen();
             EXPECT_FALSE(model.errorMessage()) << model.errorMessage()->toStdString();
             expectLibraryOpen(model, folder);
             EXPECT_EQ(model.plans()->journalNotice().toStdString(),
                       "Earlier activity could not be read, so it was kept as "
                       "actions-damaged.json and a new history was started.");
         }},
        indexFile(""),
        indexFile("-wal"),
        indexFile("-shm"),
        indexFile("-journal"),
        {"cleanup-actions.json", "cleanup-actions-damaged.json", kAnyKind, "[]",
         [](EarlierDataFolder& folder) {
             expectCleanupStarts(folder, "cleanup-actions-damaged.json");
         }},
        {"cleanup-settings.json", "cleanup-settings-damaged.json", kAnyKindOrSize,
         encodeCleanupSettings("bm"),
         [](EarlierDataFolder& folder) {
             expectCleanupStarts(folder, "cleanup-settings-damaged.json");
         }},
        {"tamrel.lock", "tamrel-damaged.lock", kAnyKind, "",
         [](EarlierDataFolder& folder) {
             SingleInstance first(QString::fromStdString(folder.h.dataDirectory));
             EXPECT_TRUE(first.isFirst());
             EXPECT_FALSE(first.refusal());
             SingleInstance second(QString::fromStdString(folder.h.dataDirectory));
             EXPECT_TRUE(second.isHeldElsewhere()) << "two Tamrels would write one index";
             expectOpensSilently(folder);
         }},
        {"Vault/.vault-lock", "Vault/.vault-lock-damaged", kAnyKind, "",
         [](EarlierDataFolder& folder) {
             EXPECT_EQ(QuickVaultStore(folder.data("Vault")).status(), VaultStatus::locked);
             expectOpensSilently(folder);
         }},
        // The vault's list of its files and the vault itself: refused, never moved or followed.
        {"Vault/manifest.tamrel-vault",
         std::nullopt,
         {Intruder::folder, Intruder::pipe, Intruder::link},
         "",
         [](EarlierDataFolder& folder) {
             EXPECT_THROW(QuickVaultStore(folder.data("Vault")).status(), VaultError);
             expectOpensSilently(folder);
         }},
        {"Vault",
         std::nullopt,
         {Intruder::pipe, Intruder::link},
         "",
         [](EarlierDataFolder& folder) {
             EXPECT_THROW(QuickVaultStore(folder.data("Vault")).status(), VaultError);
             expectOpensSilently(folder);
         }},
    };
}

TEST(DataFolderFiles, WhatIsNotAPlainFileIsKeptAsideAndTamrelStarts) {
    for (const DataFile& file : dataFiles()) {
        for (const Intruder intruder : file.intruders) {
            SCOPED_TRACE(file.name + " as a " + intruderName(intruder));
            EarlierDataFolder folder(file.name.starts_with("Vault"));
            const std::string target = folder.goodCopy(file.name, file.goodContents);
            const std::string targetBefore = contentsOf(target);
            folder.plant(file.name, intruder, target);
            const mode_t planted = typeAt(folder.data(file.name));

            file.start(folder);

            if (file.keptAs) {
                EXPECT_EQ(typeAt(folder.data(*file.keptAs)), planted) << "not kept aside as it was";
                const mode_t now = typeAt(folder.data(file.name));
                EXPECT_TRUE(now == 0 || now == S_IFREG) << "still in the way";
            } else {
                EXPECT_EQ(typeAt(folder.data(file.name)), planted) << "moved";
            }
            EXPECT_EQ(contentsOf(target), targetBefore) << "a link was followed";
            EXPECT_EQ(typeAt(folder.h.home / "nothing-here"), 0u) << "a link was followed";
        }
    }
}

} // namespace
} // namespace tamrel::test
