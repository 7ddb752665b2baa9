#pragma once

#include "actions/ActionError.h"
#include "actions/FileActionService.h"
#include "common/Paths.h"
#include "index/FileRecord.h"
#include "support/TempDir.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace tamrel::test {

// Clocks a test can move: the wall clock and the monotonic one separately.
struct ManualClock {
    Date wall = kReferenceDateOffset + 800'000'000;
    double monotonic = 5'000;
};

// A connected folder "root", a data folder holding actions.json, and a private Trash: the fixture
// points XDG_DATA_HOME at a folder inside the temporary folder, so the real Trash is never used.
class ActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* previous = std::getenv("XDG_DATA_HOME"))
            savedDataHome_ = previous;
        ::setenv("XDG_DATA_HOME", xdgDataHome.c_str(), 1);
    }
    void TearDown() override {
        if (savedDataHome_)
            ::setenv("XDG_DATA_HOME", savedDataHome_->c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }

    FileActionClock clockFunctions() {
        return {[clock = clock] { return clock->wall; },
                [clock = clock] { return clock->monotonic; }};
    }

    std::unique_ptr<FileActionService> makeService() {
        return std::make_unique<FileActionService>(journal, clockFunctions());
    }

    // A file inside the connected folder.
    std::string file(const std::string& relative, const std::string& data = "contents") {
        return dir.createFile("root/" + relative, data);
    }

    static FileRecord record(const std::string& path,
                             std::optional<std::string> sha256 = std::nullopt) {
        FileRecord result;
        result.path = path;
        result.name = paths::lastComponent(path);
        result.sha256 = std::move(sha256);
        return result;
    }

    static std::vector<FileRecord> records(const std::vector<std::string>& paths) {
        std::vector<FileRecord> result;
        for (const std::string& path : paths)
            result.push_back(record(path));
        return result;
    }

    std::vector<std::string> roots() const { return {root}; }

    bool exists(const std::string& path) const {
        struct stat info {};
        return ::lstat(path.c_str(), &info) == 0;
    }

    TempDir dir;
    std::string root = dir.createFolder("root");
    std::string xdgDataHome = dir.createFolder("xdg");
    std::string trashFiles = dir / "xdg/Trash/files";
    std::string trashInfo = dir / "xdg/Trash/info";
    std::string journal = dir / "data/Tamrel/actions.json";
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();

private:
    std::optional<std::string> savedDataHome_;
};

// The sentence of the ActionError that `call` throws, or a note that it threw none.
template <typename Call> std::string refusal(Call&& call) {
    try {
        call();
    } catch (const ActionError& error) {
        return error.what();
    } catch (const std::exception& error) {
        return std::string("other error: ") + error.what();
    }
    return "no error";
}

} // namespace tamrel::test
