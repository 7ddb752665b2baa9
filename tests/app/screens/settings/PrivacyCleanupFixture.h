#pragma once

#include "model/CleanupModel.h"
#include "support/Fakes.h"
#include "support/ModelHarness.h"

#include <memory>

namespace tamrel::test {

// A cleanup workspace over the harness's home, its background work on the harness's executor and
// its folder chooser faked, for the privacy page's cleanup card.
inline std::unique_ptr<CleanupModel> privacyCleanupWorkspace(ModelHarness& h,
                                                             std::shared_ptr<FolderPicker> picker) {
    CleanupModel::Environment environment;
    environment.dataDirectory = h.home / "cleanup-data";
    environment.home = h.home.path();
    environment.metadata = [](const std::string&) { return CleanupDiscoveryMetadata{}; };
    environment.clock = h.clock;
    environment.executor = h.executor;
    environment.serviceExecutor = h.executor;
    environment.folderPicker = std::move(picker);
    environment.readVolume = [](const std::string&) -> std::optional<CleanupVolume> {
        return CleanupVolume{"Data", 1000, 400};
    };
    environment.runningExclusions = [] { return std::vector<std::string>{}; };
    return std::make_unique<CleanupModel>(std::move(environment));
}

} // namespace tamrel::test
