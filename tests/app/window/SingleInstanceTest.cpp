#include "integration/SingleInstance.h"

#include "support/ModelHarness.h"
#include "support/TaskProbe.h"
#include "support/TempDir.h"
#include "view_support/RuntimeOptions.h"
#include "window/TamrelRuntime.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/stat.h>

namespace tamrel::test {
namespace {

constexpr const char* kSecondLaunchDirectory = "TAMREL_SECOND_LAUNCH_DIR";
constexpr const char* kSecondLaunchAnswer = "TAMREL_SECOND_LAUNCH_ANSWER_MS";

const char* outcomeName(SingleInstance::HandOver outcome) {
    switch (outcome) {
    case SingleInstance::HandOver::shown:
        return "shown";
    case SingleInstance::HandOver::becameFirst:
        return "became first";
    case SingleInstance::HandOver::waiting:
        return "waiting";
    }
    return "";
}

// Run only as the child of the tests below: a launch of Tamrel over a data folder that a running
// Tamrel already holds, taking the same steps as the application. When the running Tamrel does
// not answer at once it prints "waiting" and the sentence the window shows, then waits in its
// event loop for the answer or the lock; it prints "outcome: …" once it knows.
TEST(DISABLED_SecondLaunch, HandsOverToTheRunningTamrel) {
    const QString dataDirectory = qEnvironmentVariable(kSecondLaunchDirectory);
    ASSERT_FALSE(dataDirectory.isEmpty());
    SingleInstance::Timing timing;
    if (qEnvironmentVariableIsSet(kSecondLaunchAnswer))
        timing.answerMilliseconds = qEnvironmentVariableIntValue(kSecondLaunchAnswer);
    SingleInstance instance(dataDirectory, timing);
    ASSERT_TRUE(instance.isHeldElsewhere()) << "a second Tamrel would start";
    const QByteArray token = SingleInstance::launcherActivationToken();
    SingleInstance::HandOver outcome = instance.handOver(token);
    if (outcome == SingleInstance::HandOver::waiting) {
        std::cout << "waiting" << std::endl;
        if (instance.refusal())
            std::cout << "refusal: " << instance.refusal()->toStdString() << std::endl;
        QEventLoop loop;
        QObject::connect(&instance, &SingleInstance::lockTaken, &loop, [&] {
            outcome = SingleInstance::HandOver::becameFirst;
            loop.quit();
        });
        QObject::connect(&instance, &SingleInstance::shownElsewhere, &loop, [&] {
            outcome = SingleInstance::HandOver::shown;
            loop.quit();
        });
        instance.waitForLock(token);
        loop.exec();
    }
    std::cout << "outcome: " << outcomeName(outcome) << std::endl;
    EXPECT_TRUE(instance.isFirst() || outcome == SingleInstance::HandOver::shown);
}

// A later launch in a process of its own, with `environment` over the test's own.
struct SecondLaunch {
    QProcess process;
    std::string output;

    SecondLaunch(const QString& dataDirectory,
                 const std::vector<std::pair<QString, QString>>& environment = {},
                 const std::vector<QString>& unset = {}) {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(kSecondLaunchDirectory, dataDirectory);
        for (const QString& name : unset)
            variables.remove(name);
        for (const auto& [name, value] : environment)
            variables.insert(name, value);
        process.setProcessEnvironment(variables);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(
            QCoreApplication::applicationFilePath(),
            {"--gtest_filter=DISABLED_SecondLaunch.*", "--gtest_also_run_disabled_tests"});
    }
    ~SecondLaunch() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

    // Waits, running this process's events (the running Tamrel answers), until the launch ends.
    bool endsWhileAnswering() {
        const bool ended =
            QTest::qWaitFor([this] { return process.state() == QProcess::NotRunning; }, 120'000);
        output += process.readAll().toStdString();
        return ended;
    }
    // Waits without running this process's events (nothing here answers) until `line` is printed.
    bool printsWithoutAnswer(const std::string& line) {
        while (output.find(line) == std::string::npos) {
            if (!process.waitForReadyRead(120'000))
                return false;
            output += process.readAll().toStdString();
        }
        return true;
    }
    bool endsWithoutAnswer() {
        const bool ended = process.waitForFinished(120'000);
        output += process.readAll().toStdString();
        return ended;
    }
    bool endedCleanly() const {
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
    bool says(const std::string& text) const { return output.find(text) != std::string::npos; }
};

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

    SecondLaunch second(QString::fromStdString(h.dataDirectory));
    ASSERT_TRUE(second.endsWhileAnswering()) << second.output;
    EXPECT_TRUE(second.endedCleanly()) << second.output;
    EXPECT_TRUE(second.says("outcome: shown")) << second.output;
    ASSERT_TRUE(QTest::qWaitFor([window] { return window->isVisible(); }, 30'000))
        << "the running Tamrel's window was not shown";
    QGuiApplication::setQuitOnLastWindowClosed(true);
    h.settle();
}

// Sets an environment variable for the life of the object (none: unset), as the running Tamrel
// saw it when it started.
struct ScopedVariable {
    QByteArray name;
    std::optional<QByteArray> before;
    ScopedVariable(const char* variable, const std::optional<QString>& value) : name(variable) {
        if (qEnvironmentVariableIsSet(variable))
            before = qgetenv(variable);
        if (value)
            qputenv(variable, value->toLocal8Bit());
        else
            qunsetenv(variable);
    }
    ~ScopedVariable() {
        if (before)
            qputenv(name.constData(), *before);
        else
            qunsetenv(name.constData());
    }
};

// The running Tamrel is found whatever the environment of either launch and whatever stands in
// the runtime folder, and is handed the launcher's token to raise its window with.
TEST(SingleInstanceTest, TheRunningTamrelIsFoundWhateverTheEnvironment) {
    struct State {
        const char* name;
        // Prepares the folders; answers the first launch's runtime folder (none: unset), the
        // second's, and the data folder's path for the second.
        std::function<void(TempDir&, std::optional<QString>&, std::optional<QString>&, QString&)>
            prepare;
    };
    const std::vector<State> states = {
        {"a folder where a socket was kept",
         [](TempDir& dir, auto& firstRuntime, auto& secondRuntime, QString&) {
             dir.createFolder("data/tamrel.socket");
             firstRuntime.reset();
             secondRuntime.reset();
         }},
        {"a read-only runtime folder",
         [](TempDir& dir, auto& firstRuntime, auto& secondRuntime, QString&) {
             const std::string runtime = dir.createFolder("runtime");
             ::chmod(runtime.c_str(), 0500);
             firstRuntime = secondRuntime = QString::fromStdString(runtime);
         }},
        {"a runtime folder others may enter",
         [](TempDir& dir, auto& firstRuntime, auto& secondRuntime, QString&) {
             const std::string runtime = dir.createFolder("runtime");
             ::chmod(runtime.c_str(), 0777);
             firstRuntime = secondRuntime = QString::fromStdString(runtime);
         }},
        {"a runtime folder for the first launch only",
         [](TempDir& dir, auto& firstRuntime, auto& secondRuntime, QString&) {
             firstRuntime = QString::fromStdString(dir.createFolder("runtime"));
             secondRuntime.reset();
         }},
        {"a runtime folder for the second launch only",
         [](TempDir& dir, auto& firstRuntime, auto& secondRuntime, QString&) {
             firstRuntime.reset();
             secondRuntime = QString::fromStdString(dir.createFolder("runtime"));
         }},
        {"the data folder reached through a link",
         [](TempDir& dir, auto& firstRuntime, auto& secondRuntime, QString& secondData) {
             firstRuntime = secondRuntime = QString::fromStdString(dir.createFolder("runtime"));
             secondData = QString::fromStdString(dir.createSymlink("linked-data", dir / "data"));
         }},
    };
    for (const State& state : states) {
        SCOPED_TRACE(state.name);
        TempDir dir;
        const QString data = QString::fromStdString(dir.createFolder("data"));
        std::optional<QString> firstRuntime;
        std::optional<QString> secondRuntime;
        QString secondData = data;
        state.prepare(dir, firstRuntime, secondRuntime, secondData);

        ScopedVariable runtimeOfTheFirst("XDG_RUNTIME_DIR", firstRuntime);
        SingleInstance first(data);
        ASSERT_TRUE(first.isFirst());
        QSignalSpy shown(&first, &SingleInstance::showRequested);

        std::vector<std::pair<QString, QString>> environment = {
            {"DESKTOP_STARTUP_ID", "launcher-7_TIME1234"}};
        std::vector<QString> unset = {"XDG_ACTIVATION_TOKEN"};
        if (secondRuntime)
            environment.emplace_back("XDG_RUNTIME_DIR", *secondRuntime);
        else
            unset.push_back("XDG_RUNTIME_DIR");
        SecondLaunch second(secondData, environment, unset);
        ASSERT_TRUE(second.endsWhileAnswering()) << second.output;
        EXPECT_TRUE(second.endedCleanly()) << second.output;
        EXPECT_TRUE(second.says("outcome: shown")) << second.output;
        ASSERT_EQ(shown.count(), 1) << "the running Tamrel was not asked";
        EXPECT_EQ(shown.at(0).at(0).toByteArray(), "launcher-7_TIME1234");
        ::chmod((dir / "runtime").c_str(), 0700);
    }
}

// A launch while the running Tamrel quits: it no longer answers (it stopped listening when its
// event loop ended, or its loop no longer runs), so the launch waits for its lock and runs as the
// first once it has gone, instead of ending with no Tamrel left.
TEST(SingleInstanceTest, ALaunchDuringAQuitRunsOnceTheQuittingTamrelHasGone) {
    for (const bool stoppedListening : {true, false}) {
        SCOPED_TRACE(stoppedListening ? "stopped listening" : "listening, no longer answering");
        TempDir dir;
        const QString data = QString::fromStdString(dir.createFolder("data"));
        auto quitting = std::make_unique<SingleInstance>(data);
        ASSERT_TRUE(quitting->isFirst());
        if (stoppedListening)
            quitting->stopListening();

        SecondLaunch second(data, {{kSecondLaunchAnswer, "300"}});
        ASSERT_TRUE(second.printsWithoutAnswer("waiting")) << second.output;
        quitting.reset(); // its teardown ends and the lock goes with it
        ASSERT_TRUE(second.endsWithoutAnswer()) << second.output;
        EXPECT_TRUE(second.endedCleanly()) << second.output;
        EXPECT_TRUE(second.says("outcome: became first")) << second.output;
    }
}

// A Tamrel that holds the lock and does not answer (its event loop is held up): the launch says
// so at once, without waiting for it, and keeps its request pending. When that Tamrel comes back
// and answers, it shows its window and the launch ends with status 0.
TEST(SingleInstanceTest, AHolderThatDoesNotAnswerIsSaidAtOnceAndMayStillAnswer) {
    TempDir dir;
    const QString data = QString::fromStdString(dir.createFolder("data"));
    SingleInstance stuck(data);
    ASSERT_TRUE(stuck.isFirst());
    QSignalSpy shown(&stuck, &SingleInstance::showRequested);
    SecondLaunch second(data, {{kSecondLaunchAnswer, "200"}});
    ASSERT_TRUE(second.printsWithoutAnswer("refusal: ")) << second.output;
    ASSERT_TRUE(second.printsWithoutAnswer(" has quit.\n")) << second.output;
    EXPECT_TRUE(second.says("refusal: Another Tamrel still holds the data folder " +
                            data.toStdString() +
                            " and does not answer, so this one opens its library there once the "
                            "other Tamrel has quit."))
        << second.output;
    EXPECT_EQ(second.process.state(), QProcess::Running) << "the launch gave up waiting";

    ASSERT_TRUE(second.endsWhileAnswering()) << second.output;
    EXPECT_TRUE(second.endedCleanly()) << second.output;
    EXPECT_TRUE(second.says("outcome: shown")) << second.output;
    EXPECT_GE(shown.count(), 1) << "the running Tamrel was not asked";
}

// Where no lock can be had at all, the launch says why and the library is not opened: nothing is
// written, and no cleanup moves a file.
TEST(SingleInstanceTest, WithoutALockTheLibraryStaysClosedAndSaysWhy) {
    ModelHarness h;
    const std::string blocker = h.home.createFile("blocker", "a file, not a folder");
    const QString unlockable = QString::fromStdString(blocker + "/data");
    SingleInstance instance(unlockable);
    EXPECT_FALSE(instance.isFirst());
    EXPECT_FALSE(instance.isHeldElsewhere());
    ASSERT_TRUE(instance.refusal());
    EXPECT_EQ(instance.refusal()->toStdString(),
              "Tamrel could not lock its data folder " + unlockable.toStdString() +
                  " (Not a directory), so it opens no library there; make sure Tamrel can write "
                  "to that folder, then open Tamrel again.");

    h.connect({"Docs"});
    const std::string settingsBefore = h.readPreferences();
    AppModel::Options options;
    options.dataDirectory = h.dataDirectory;
    options.refusal = instance.refusal()->toStdString();
    AppModel model(h.platform(), options);
    h.settle();
    ASSERT_TRUE(model.errorMessage());
    EXPECT_EQ(*model.errorMessage(), *instance.refusal());
    EXPECT_FALSE(model.isLoaded());
    EXPECT_TRUE(model.folders()->roots().empty());
    EXPECT_FALSE(std::filesystem::exists(h.dataDirectory + "/index.sqlite"));
    model.settings()->setAppearance("dark");
    EXPECT_EQ(h.readPreferences(), settingsBefore);
    auto cleanup = probe(model.beginCleanupMaintenance());
    h.settle();
    EXPECT_TRUE(cleanup->done);
    EXPECT_NE(cleanup->error.value_or("").find("could not lock its data folder"), std::string::npos)
        << cleanup->error.value_or("(nothing thrown)");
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
        SingleInstance again(one);
        EXPECT_TRUE(again.isHeldElsewhere());
    }
    SingleInstance next(one);
    EXPECT_TRUE(next.isFirst()) << "the lock went with the Tamrel that held it";
}

} // namespace
} // namespace tamrel::test
