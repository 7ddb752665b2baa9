// The cleanup workspace: with no location connected, while a first scan runs, with candidates
// and a selection, with the review sheet open, and after a cleanup with its receipt. The candidates
// are large sparse files in a folder of the scene's own; the Trash they go to lies beside them,
// never the user's.

#include "ScreenScene.h"
#include "model/AppModel.h"
#include "model/CleanupModel.h"
#include "window/TamrelRuntime.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <unistd.h>

namespace tamrel::bench {

namespace {

// A folder of large files, connected to the workspace alone while the scene lasts.
struct CleanupStage {
    QTemporaryDir root;
    std::string folder;
    std::optional<std::string> previousDataHome;

    CleanupStage() {
        folder = root.path().toStdString() + "/Projects";
        std::filesystem::create_directories(folder);
        const std::vector<std::pair<const char*, std::int64_t>> files = {
            {"Holiday footage.mov", 4'800'000'000}, {"Backup 2023.tar", 2'100'000'000},
            {"Design assets.zip", 900'000'000},     {"Recording.wav", 640'000'000},
            {"Dataset.csv", 310'000'000},           {"Renders.mkv", 180'000'000},
        };
        for (const auto& [name, size] : files) {
            const std::string path = folder + "/" + name;
            std::ofstream(path).close();
            std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size));
        }
        // Moved items land in a Trash beside the files, not in the user's.
        if (const char* value = std::getenv("XDG_DATA_HOME"))
            previousDataHome = value;
        const std::string dataHome = root.path().toStdString() + "/xdg";
        std::filesystem::create_directories(dataHome);
        ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    }
    ~CleanupStage() {
        if (previousDataHome)
            ::setenv("XDG_DATA_HOME", previousDataHome->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
};

std::unique_ptr<CleanupStage> stage;

void showCleanup(SceneContext& context) {
    context.model.setSection(AppSection::storage);
    context.waitFor([] { return false; }, 0.3);
}

void connectStage(SceneContext& context, int selected) {
    stage = std::make_unique<CleanupStage>();
    CleanupModel& cleanup = context.runtime.cleanup();
    showCleanup(context);
    context.waitFor([&] { return !cleanup.isBusy(); }, 60);
    cleanup.updateLibraryAccess({{stage->folder, std::nullopt, true}});
    context.waitFor([&] { return cleanup.hasReport() && !cleanup.isBusy(); }, 60);
    // The smallest ones: a review reads every selected byte to fingerprint it.
    const auto& candidates = cleanup.candidates();
    for (int taken = 0; taken < selected && taken < static_cast<int>(candidates.size()); ++taken)
        cleanup.setSelected(
            candidates[candidates.size() - 1 - static_cast<std::size_t>(taken)].path, true);
    context.waitFor([] { return false; }, 0.3);
}

void restoreLibrary(SceneContext& context) {
    CleanupModel& cleanup = context.runtime.cleanup();
    cleanup.dismissReview();
    context.waitFor([&] { return !cleanup.isBusy(); }, 60);
    cleanup.updateLibraryAccess(context.model.folders()->roots());
    context.waitFor([&] { return !cleanup.isBusy(); }, 60);
    stage.reset();
}

// A first scan of the stage and a folder of pictures beside it, held at the second picture: the
// stage's candidates are shown and the scan is still under way.
void holdScan(SceneContext& context) {
    stage = std::make_unique<CleanupStage>();
    const std::string pictures = stage->root.path().toStdString() + "/Snapshots";
    std::filesystem::create_directories(pictures);
    for (const char* name : {"Beach.png", "Harbour.png"})
        std::ofstream(pictures + "/" + name) << "png";
    CleanupModel& cleanup = context.runtime.cleanup();
    showCleanup(context);
    context.waitFor([&] { return !cleanup.isBusy(); }, 60);
    // An empty scope first, so that the scan is a first one.
    cleanup.updateLibraryAccess({});
    context.waitFor([&] { return !cleanup.isBusy(); }, 60);
    context.scans.cleanupImagesSeen = 0;
    context.scans.holdCleanup = true;
    cleanup.updateLibraryAccess(
        {{stage->folder, std::nullopt, true}, {pictures, std::nullopt, true}});
    context.waitFor([&] { return cleanup.isScanning() && cleanup.candidates().size() >= 6; }, 60);
    context.waitFor([] { return false; }, 0.3);
}

const SceneRegistration cleanupScenes{{
    {.name = "cleanup-empty",
     .prepare =
         [](SceneContext& context) {
             CleanupModel& cleanup = context.runtime.cleanup();
             showCleanup(context);
             context.waitFor([&] { return !cleanup.isBusy(); }, 60);
             cleanup.updateLibraryAccess({});
             context.waitFor([&] { return !cleanup.isBusy(); }, 60);
         },
     .finish = restoreLibrary,
     .width = 1240,
     .height = 1100},
    {.name = "cleanup-scanning",
     .prepare = holdScan,
     .finish =
         [](SceneContext& context) {
             context.scans.holdCleanup = false;
             restoreLibrary(context);
         },
     .width = 1240,
     .height = 1500},
    {.name = "cleanup-candidates",
     .prepare = [](SceneContext& context) { connectStage(context, 2); },
     .finish = restoreLibrary,
     .width = 1240,
     .height = 1500},
    {.name = "cleanup-review",
     .prepare =
         [](SceneContext& context) {
             connectStage(context, 3);
             CleanupModel& cleanup = context.runtime.cleanup();
             cleanup.prepareReview();
             context.waitFor([&] { return cleanup.review().has_value(); }, 60);
             context.waitFor([] { return false; }, 0.5);
         },
     .finish = restoreLibrary,
     .width = 1240,
     .height = 1100},
    {.name = "cleanup-history",
     .prepare =
         [](SceneContext& context) {
             connectStage(context, 2);
             CleanupModel& cleanup = context.runtime.cleanup();
             cleanup.prepareReview();
             context.waitFor([&] { return cleanup.review().has_value(); }, 60);
             if (cleanup.review())
                 cleanup.confirmReview(cleanup.review()->id);
             context.waitFor([&] { return !cleanup.isTrashing() && !cleanup.receipts().empty(); },
                             60);
             context.waitFor([] { return false; }, 0.5);
         },
     .finish = restoreLibrary,
     .width = 1240,
     .height = 1500},
}};

} // namespace

} // namespace tamrel::bench
