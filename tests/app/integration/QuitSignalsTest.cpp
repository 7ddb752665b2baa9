#include "integration/QuitSignals.h"

#include "actions/FileActionService.h"
#include "common/Paths.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <thread>

namespace tamrel::test {
namespace {

constexpr int kQuitFileCount = 40;
constexpr const char* kQuitChildDirectory = "TAMREL_QUIT_CHILD_DIR";

bool quitPathExists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Run only as the child of the test below: moves the prepared files to the Trash on a worker,
// a little slowly, while the event loop runs with the quit signals handled as Tamrel handles
// them; the loop's end lets the move finish its work, as the application's worker pool does.
TEST(DISABLED_QuitSignalsChild, MovesFilesUntilTheLoopQuits) {
    const std::string base = qEnvironmentVariable(kQuitChildDirectory).toStdString();
    ASSERT_FALSE(base.empty());
    QuitSignals quitSignals([] { QCoreApplication::quit(); });
    ASSERT_TRUE(quitSignals.isInstalled());
    const std::string root = base + "/root";
    std::vector<FileRecord> records;
    for (int n = 0; n < kQuitFileCount; ++n) {
        FileRecord record;
        record.path = root + "/f" + std::to_string(n) + ".txt";
        record.name = paths::lastComponent(record.path);
        records.push_back(record);
    }
    FileActionService service(base + "/data/actions.json");
    service.setHooks({.beforeMove = [&base](const PlannedFileAction&) {
        std::ofstream(base + "/moving") << "moving";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }});
    const ActionPlan plan = service.plan(records, FileOperation::trash, std::nullopt, {root});
    std::thread mover([&] { service.execute(plan, plan.id, {root}); });
    const int exitCode = QCoreApplication::exec();
    mover.join();
    EXPECT_EQ(exitCode, 0);
}

struct QuitSignalCase {
    const char* name;
    int number;
};

class QuitSignalsTest : public testing::TestWithParam<QuitSignalCase> {};

// A logout (SIGTERM), Ctrl+C (SIGINT) or a closed terminal (SIGHUP) during a long move to the
// Trash: the process quits as Quit does and exits 0, and every file is either moved with its
// journal entry or untouched.
TEST_P(QuitSignalsTest, AQuitSignalDuringAMoveLeavesTheJournalWhole) {
    TempDir dir;
    std::vector<std::string> files;
    for (int n = 0; n < kQuitFileCount; ++n)
        files.push_back(dir.createFile("root/f" + std::to_string(n) + ".txt", "contents"));
    dir.createFolder("xdg");
    dir.createFolder("data");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kQuitChildDirectory, QString::fromStdString(dir.path()));
    environment.insert("XDG_DATA_HOME", QString::fromStdString(dir / "xdg"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=DISABLED_QuitSignalsChild.*", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return quitPathExists(dir / "moving"); }, 120'000))
        << child.readAll().toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(child.processId()), GetParam().number), 0);
    ASSERT_TRUE(child.waitForFinished(120'000));
    const std::string output = child.readAll().toStdString();
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;

    const std::vector<ActionReceipt> receipts =
        FileActionService(dir / "data/actions.json").history();
    ASSERT_EQ(receipts.size(), 1u);
    std::map<std::string, std::string> moved;
    for (const ActionEntry& entry : receipts.front().entries)
        moved[entry.originalPath] = entry.currentPath;
    EXPECT_FALSE(moved.empty());
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const auto entry = moved.find(file);
        if (entry == moved.end()) {
            EXPECT_TRUE(quitPathExists(file)) << "gone without a journal entry";
        } else {
            EXPECT_FALSE(quitPathExists(file));
            EXPECT_TRUE(quitPathExists(entry->second)) << "recorded where it is not";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitSignalsTest,
                         testing::Values(QuitSignalCase{"logout", SIGTERM},
                                         QuitSignalCase{"interrupt", SIGINT},
                                         QuitSignalCase{"hangup", SIGHUP}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace tamrel::test
