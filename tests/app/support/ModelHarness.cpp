/*
 * Builds a model over a temporary folder and prepares the files it reads. A test writes
 * preferences or connects folders first, then calls open, which hands the harness's fakes to the
 * model, and then settles the background work. The free functions make index records and damage
 * the index file for tests of failure.
 */
#include "support/ModelHarness.h"

#include "common/AtomicFile.h"
#include "common/Json.h"
#include "common/Paths.h"
#include "model/PosixFolderAccess.h"
#include "support/AppModelTestAccess.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace tamrel::test {

ModelHarness::~ModelHarness() {
    model.reset();
    // Only now that the model is gone are the sleeps ended; settle then resumes their tasks while
    // the clock and executor members still exist.
    clock->wakeAll();
    settle();
}

AppPlatform ModelHarness::platform() {
    AppPlatform platform;
    platform.clock = clock;
    platform.executor = executor;
    platform.folderAccess = std::make_shared<PosixFolderAccess>();
    platform.clipboard = clipboard;
    platform.folderPicker = picker;
    // The scan and the disk check are handed over here, so a test must set them before open.
    platform.scanFolder = scan;
    platform.diskAbsence = diskAbsence;
    platform.makeFolderMonitor = [log = monitorLog](std::function<void()> onChange) {
        // The log holds one callback, so a later monitor's replaces the earlier one.
        log->onChange = std::move(onChange);
        return std::make_unique<FakeFolderMonitor>(log);
    };
    return platform;
}

// Needs an open model; the reference ends with that model.
IndexStore& ModelHarness::store() {
    return *AppModelTestAccess::store(*model);
}

AppModel& ModelHarness::open(bool automaticallyScan, double rescanInterval) {
    AppModel::Options options;
    options.dataDirectory = dataDirectory;
    options.automaticallyScan = automaticallyScan;
    options.automaticRescanInterval = rescanInterval;
    // On a second open the new model is built before the old one is released, so both exist for a
    // moment over the same data directory.
    model = std::make_unique<AppModel>(platform(), options);
    return *model;
}

std::string ModelHarness::writePreferences(const std::string& json) {
    createDirectories(dataDirectory, 0700);
    const std::string path = paths::join(dataDirectory, "preferences.json");
    writeFileAtomically(path, json, 0600);
    return path;
}

// Replaces the whole preferences file, so connect all folders in one call and before open.
std::vector<std::string> ModelHarness::connect(const std::vector<std::string>& folders) {
    std::vector<std::string> paths;
    Json grants = Json::array();
    PosixFolderAccess access;
    for (const auto& folder : folders) {
        paths.push_back(home.createFolder(folder));
        grants.push_back({{"path", paths.back()},
                          {"available", true},
                          {"bookmark", base64Encode(access.makeBookmark(paths.back()))}});
    }
    const Json json{{"roots", grants},
                    {"spaces", Json::array()},
                    {"searches", Json::array()},
                    {"exclusions", ""},
                    {"appearance", "light"},
                    {"developerMode", false},
                    {"shortcutChoice", "disabled"}};
    writePreferences(json.dump());
    return paths;
}

std::string ModelHarness::readPreferences() const {
    return readFile(paths::join(dataDirectory, "preferences.json"));
}

FileRecord record(const std::string& root, const std::string& name, Date modified,
                  std::string content) {
    FileRecord file;
    file.path = paths::join(root, name);
    // A name may hold folders: "sub/a.txt" gives a path below `root` and the name "a.txt".
    file.name = paths::lastComponent(name);
    file.kind = FileKind::document;
    // Fixed whatever `content` holds; no file is created on disk.
    file.size = 10;
    file.modifiedAt = modified;
    file.createdAt = modified;
    file.indexedAt = modified;
    file.content = std::move(content);
    file.rootPath = root;
    return file;
}

void breakIndex(const std::string& dataDirectory) {
    sqlite3* db = nullptr;
    // sqlite3_open creates a missing database, so with no index there it is the DROP TABLE that
    // fails.
    ASSERT_EQ(sqlite3_open((dataDirectory + "/index.sqlite").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DROP TABLE files", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

} // namespace tamrel::test
