#include "integration/SingleInstance.h"

#include "support/ModelHarness.h"
#include "support/TempDir.h"
#include "view_support/RuntimeOptions.h"
#include "window/TamrelRuntime.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

namespace tamrel::test {
namespace {

constexpr const char* kSecondLaunchDirectory = "TAMREL_SECOND_LAUNCH_DIR";

// Run only as the child of the test below: a launch of Tamrel over a data folder that a running
// Tamrel already holds, taking the same first step as the application.
TEST(DISABLED_SecondLaunch, HandsOverToTheRunningTamrel) {
    const QString dataDirectory = qEnvironmentVariable(kSecondLaunchDirectory);
    ASSERT_FALSE(dataDirectory.isEmpty());
    SingleInstance instance(dataDirectory);
    ASSERT_FALSE(instance.isFirst()) << "a second Tamrel would start";
    EXPECT_TRUE(instance.handOver());
}

// Two launches over one data folder: one process runs, and the second launch brings its window
// back (here closed to the tray) and ends with status 0.
TEST(SingleInstanceTest, ASecondLaunchShowsTheRunningWindowAndEnds) {
    ModelHarness h;
    SingleInstance first(QString::fromStdString(h.dataDirectory));
    ASSERT_TRUE(first.isFirst());
    TamrelRuntime::Options options = runtimeOptions(h);
    options.trayAvailable = [] { return true; };
    TamrelRuntime runtime(std::move(options));
    runtime.showOnRequest(first);
    ASSERT_TRUE(runtime.openMainWindow());
    QQuickWindow* window = runtime.mainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->close();
    QCoreApplication::processEvents();
    ASSERT_FALSE(window->isVisible());

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(kSecondLaunchDirectory, QString::fromStdString(h.dataDirectory));
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_filter=DISABLED_SecondLaunch.*", "--gtest_also_run_disabled_tests"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 120'000));
    const std::string output = second.readAll().toStdString();
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(second.exitCode(), 0) << output;
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->isVisible(); }, 30'000))
        << "the running Tamrel's window was not shown";
    QGuiApplication::setQuitOnLastWindowClosed(true);
    h.settle();
}

// Each data folder has its own Tamrel; once the running one ends, the next launch runs.
TEST(SingleInstanceTest, TheLockFollowsTheDataFolderAndItsHolder) {
    TempDir dir;
    const QString one = QString::fromStdString(dir / "one");
    const QString two = QString::fromStdString(dir / "two");
    {
        SingleInstance first(one);
        EXPECT_TRUE(first.isFirst());
        SingleInstance other(two);
        EXPECT_TRUE(other.isFirst()) << "another data folder runs its own Tamrel";
        EXPECT_NE(SingleInstance::socketPath(one), SingleInstance::socketPath(two));
    }
    SingleInstance next(one);
    EXPECT_TRUE(next.isFirst()) << "the lock went with the Tamrel that held it";
}

} // namespace
} // namespace tamrel::test
