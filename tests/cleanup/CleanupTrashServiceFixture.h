#pragma once

#include "cleanup/CleanupActionError.h"
#include "cleanup/CleanupTrashService.h"
#include "common/Encoding.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tamrel::test {

// A home folder of its own with old downloads in it, a data folder for the journal, a Trash in a
// private XDG data folder (never the user's), and clocks the test moves by hand.
class CleanupTrashServiceTest : public ::testing::Test {
public:
    static constexpr double kDay = 86'400;

    void SetUp() override {
        const char* previous = std::getenv("XDG_DATA_HOME");
        previousDataHome_ = previous ? std::optional<std::string>(previous) : std::nullopt;
        ::setenv("XDG_DATA_HOME", (dir / "xdg-data").c_str(), 1);
        dir.createFolder("xdg-data");
        dir.createFolder("data");
    }

    void TearDown() override {
        if (previousDataHome_)
            ::setenv("XDG_DATA_HOME", previousDataHome_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

    // An old download of `data` at Downloads/<name>.
    std::string oldDownload(const std::string& name, const std::string& data = "content") {
        return dir.createFile("Downloads/" + name, data, wall - 100 * kDay);
    }

    // The candidate the scanner would have proposed for `path`.
    CleanupCandidate candidateFor(const std::string& path,
                                  CleanupCategory category = CleanupCategory::oldDownloads) {
        CleanupFileIdentity identity = CleanupFileIdentity::read(path);
        return CleanupCandidate::make(path, std::nullopt, identity.size, identity.modifiedAt(),
                                      category, identity, std::nullopt, std::nullopt);
    }

    std::vector<CleanupCandidate> candidatesFor(const std::vector<std::string>& paths) {
        std::vector<CleanupCandidate> result;
        for (const std::string& path : paths)
            result.push_back(candidateFor(path));
        return result;
    }

    // A service on this test's journal; `mover` and `writer` absent: the real ones.
    std::unique_ptr<CleanupTrashService> makeService(CleanupTrashService::Mover mover = {},
                                                     CleanupJournal::Writer writer = {}) {
        CleanupTrashService::Options options;
        options.mover = std::move(mover);
        options.journalWriter = std::move(writer);
        options.clock.now = [this] { return wall; };
        options.clock.monotonic = [this] { return monotonic; };
        options.newPlanId = [this] { return planIds.empty() ? newUuid() : takePlanId(); };
        return std::make_unique<CleanupTrashService>(
            journalPath(),
            [this](const std::string&) {
                return CleanupDiscoveryMetadata{false, lastUsed};
            },
            std::move(options));
    }

    CleanupPlan prepare(CleanupTrashService& service, const std::vector<std::string>& paths) {
        return service.prepare(candidatesFor(paths), home(), home(), {});
    }

    CleanupReceipt execute(CleanupTrashService& service, const CleanupPlan& plan,
                           std::stop_token stop = {}) {
        return service.execute(plan, plan.id, home(), home(), {}, stop);
    }

    std::string home() const { return dir.path(); }
    std::string journalPath() const { return dir / "data/cleanup-actions.json"; }

    // The journal as a fresh service reads it from disk.
    std::vector<CleanupReceipt> historyOnDisk() { return makeService()->history(); }

    // The message of whatever `action` throws.
    static std::string messageOf(const std::function<void()>& action) {
        try {
            action();
        } catch (const std::exception& error) {
            return error.what();
        }
        return "(nothing thrown)";
    }

    std::string takePlanId() {
        std::string id = planIds.front();
        planIds.erase(planIds.begin());
        return id;
    }

    TempDir dir;
    Date wall = currentDate();
    double monotonic = 10'000;
    std::vector<std::string> planIds; // handed out before random ones
    std::optional<Date> lastUsed;     // what the metadata source says of every item

private:
    std::optional<std::string> previousDataHome_;
};

} // namespace tamrel::test
