#pragma once

#include "index/FileRecord.h"
#include "model/AppModel.h"
#include "support/Fakes.h"
#include "support/ManualClock.h"
#include "support/ManualExecutor.h"
#include "support/TempDir.h"

#include <memory>
#include <string>

namespace tamrel::test {

// One model over a temporary data directory, with fake desktop facilities, a manual clock and
// background work that runs only when the test settles it.
struct ModelHarness {
    TempDir home;
    std::string dataDirectory = home / "data";
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualExecutor> executor = std::make_shared<ManualExecutor>();
    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeFolderPicker> picker = std::make_shared<FakeFolderPicker>();
    std::shared_ptr<MonitorLog> monitorLog = std::make_shared<MonitorLog>();
    FolderScan scan;         // none: the real file indexer
    DiskAbsence diskAbsence; // none: the real file indexer's
    std::unique_ptr<AppModel> model;

    // Releases the model, then lets every waiting task see that it is gone and end.
    ~ModelHarness();

    AppPlatform platform();
    AppModel& open(bool automaticallyScan = false, double rescanInterval = 15);
    // Writes preferences.json connecting `folders` (created under `home`, available, with
    // bookmarks) and returns their paths.
    std::vector<std::string> connect(const std::vector<std::string>& folders);
    void settle() { tamrel::test::settle(*executor); }
    // The index the model owns.
    IndexStore& store();

    // A connected folder with a fresh bookmark, written into preferences.json before opening.
    std::string writePreferences(const std::string& json);
    std::string readPreferences() const;
};

// A record of `root` named `name`, modified at `modified`.
FileRecord record(const std::string& root, const std::string& name, Date modified = 1000,
                  std::string content = {});

// Drops the table of files behind the model's back, through a connection of its own, so that
// every following read of the index fails.
void breakIndex(const std::string& dataDirectory);

} // namespace tamrel::test
