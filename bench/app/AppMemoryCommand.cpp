// tamrel-bench app-memory [--files N]: the memory of the running application over an index of N
// generated files (100,000 unless told). A fresh process opens the main window as a launch does,
// shows the files section, presents the library in each of its four orderings and then reads
// its own resident size, printing
//   {"files": N, "shown": S, "rss_mb": R, "peak_rss_mb": P}
// rss_mb is the resident size with the library screen open, peak_rss_mb the highest it reached.
//
// tamrel-bench session-memory [--rounds R] [--files N]: the memory of a long session. A fresh
// process opens the main window over N generated files (10,000 unless told), then visits every
// section R times (10 unless told), finding exact copies again on each visit to the duplicates
// screen (`--sections` names the sections to visit instead, as AppSection spells them), and prints
//   {"files": N, "rounds": R, "first_round_rss_mb": F, "last_round_rss_mb": L,
//    "growth_percent": G, "rss_mb_by_round": [...]}
// the resident size after the first round and after the last, how much the last exceeds the
// first, and the resident size after each round.

#include "BenchCommand.h"
#include "ChildLaunch.h"
#include "FixtureLibrary.h"
#include "model/AppModel.h"
#include "model/AppSection.h"
#include "screens/library/LibraryController.h"

#include <QFile>
#include <QMetaEnum>
#include <QQuickItem>
#include <QTemporaryDir>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

namespace tamrel::bench {

namespace {

// A field of /proc/self/status in megabytes (10^6 bytes).
double statusMegabytes(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').front().toDouble() * 1024 / 1e6;
    return 0;
}

int runAppMemoryLaunch(const std::vector<std::string>& args) {
    ChildApplication child(args, "usage: app-memory-launch --data-dir DIR");
    TamrelRuntime& runtime = child.runtime();
    AppModel& model = runtime.model();
    if (!waitForEvents([&] { return model.files() && !model.files()->empty(); }, 120))
        throw std::runtime_error("the library did not load");
    model.setSection(AppSection::files);
    QObject* screen = nullptr;
    const auto presented = [&] {
        screen =
            findNamed(runtime.mainWindow()->contentItem(), QStringLiteral("library-controller"));
        return screen &&
               screen->property("contentState").value<LibraryController::ContentState>() ==
                   LibraryController::Files &&
               screen->property("hasCurrentFilters").toBool();
    };
    for (const char* ordering : {"Name", "Largest first", "Kind", "Recently modified"}) {
        if (screen)
            screen->setProperty("ordering", QString::fromUtf8(ordering));
        if (!waitForEvents(presented, 120))
            throw std::runtime_error("the library screen showed no files");
    }
    waitForEvents([] { return false; }, 1); // frames drawn, thumbnails asked for
    std::cout << nlohmann::json{{"shown", model.files()->size()},
                                {"rss_mb", statusMegabytes("VmRSS")},
                                {"peak_rss_mb", statusMegabytes("VmHWM")}}
                     .dump()
              << std::endl;
    return 0;
}

nlohmann::json launchAppMemory(const std::string& dataDirectory) {
    const std::string output = launchChild("app-memory-launch", dataDirectory);
    const auto line = output.find("{\"peak_rss_mb\"");
    if (line == std::string::npos)
        throw std::runtime_error("the application reported no memory");
    return nlohmann::json::parse(output.substr(line, output.find('\n', line) - line));
}

int runAppMemory(const std::vector<std::string>& args) {
    std::int64_t files = 100'000;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--files" && i + 1 < args.size())
            files = std::stoll(args[++i]);
        else
            throw std::invalid_argument("usage: app-memory [--files N]");
    }
    QTemporaryDir root;
    const FixtureLibrary library = makeSyntheticLibrary(root.path().toStdString(), files);
    nlohmann::json result = launchAppMemory(library.dataDirectory);
    result["files"] = files;
    std::cout << result.dump() << std::endl;
    return 0;
}

// Visits every section once (or those named in `only`), in the sidebar's order, letting each
// page settle.
void visitEverySection(TamrelRuntime& runtime, const QStringList& only) {
    AppModel& model = runtime.model();
    const QMetaEnum sections = QMetaEnum::fromType<AppSection>();
    for (int index = 0; index < sections.keyCount(); ++index) {
        if (!only.isEmpty() && !only.contains(QString::fromLatin1(sections.key(index))))
            continue;
        const auto section = static_cast<AppSection>(sections.value(index));
        model.setSection(section);
        waitForEvents([] { return false; }, 0.3); // the page is built and drawn
        if (section == AppSection::duplicates)
            if (QObject* duplicates = findNamed(runtime.mainWindow()->contentItem(),
                                                QStringLiteral("duplicates-controller"))) {
                QMetaObject::invokeMethod(duplicates, "findCopies");
                waitForEvents([&] { return !model.isFindingDuplicates(); }, 120);
            }
    }
}

int runSessionMemoryLaunch(const std::vector<std::string>& args) {
    std::vector<std::string> launchArgs;
    int rounds = 10;
    QStringList only;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--rounds" && i + 1 < args.size())
            rounds = std::stoi(args[++i]);
        else if (args[i] == "--sections" && i + 1 < args.size())
            only = QString::fromStdString(args[++i]).split(QLatin1Char(','));
        else
            launchArgs.push_back(args[i]);
    }
    ChildApplication child(launchArgs, "usage: session-memory-launch --data-dir DIR [--rounds R]");
    TamrelRuntime& runtime = child.runtime();
    AppModel& model = runtime.model();
    if (!waitForEvents([&] { return model.files() && !model.files()->empty(); }, 120))
        throw std::runtime_error("the library did not load");
    std::vector<double> byRound;
    for (int round = 1; round <= rounds; ++round) {
        visitEverySection(runtime, only);
        byRound.push_back(statusMegabytes("VmRSS"));
    }
    std::cout << nlohmann::json{{"first_round_rss_mb", byRound.front()},
                                {"last_round_rss_mb", byRound.back()},
                                {"rss_mb_by_round", byRound}}
                     .dump()
              << std::endl;
    return 0;
}

int runSessionMemory(const std::vector<std::string>& args) {
    std::int64_t files = 10'000;
    int rounds = 10;
    std::string sections;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--files" && i + 1 < args.size())
            files = std::stoll(args[++i]);
        else if (args[i] == "--rounds" && i + 1 < args.size())
            rounds = std::stoi(args[++i]);
        else if (args[i] == "--sections" && i + 1 < args.size())
            sections = args[++i];
        else
            throw std::invalid_argument(
                "usage: session-memory [--rounds R] [--files N] [--sections a,b,...]");
    }
    if (rounds < 1)
        throw std::invalid_argument("--rounds needs at least one round");
    QTemporaryDir root;
    const FixtureLibrary library = makeSyntheticLibrary(root.path().toStdString(), files);
    std::vector<std::string> extra = {"--rounds", std::to_string(rounds)};
    if (!sections.empty())
        extra.insert(extra.end(), {"--sections", sections});
    const std::string output = launchChild("session-memory-launch", library.dataDirectory, extra);
    const auto line = output.find("{\"first_round_rss_mb\"");
    if (line == std::string::npos)
        throw std::runtime_error("the application reported no memory");
    nlohmann::json result =
        nlohmann::json::parse(output.substr(line, output.find('\n', line) - line));
    const double firstRound = result["first_round_rss_mb"];
    const double lastRound = result["last_round_rss_mb"];
    result["files"] = files;
    result["rounds"] = rounds;
    result["growth_percent"] = firstRound > 0 ? (lastRound - firstRound) / firstRound * 100 : 0;
    std::cout << result.dump() << std::endl;
    return 0;
}

const BenchRegistration appMemoryRegistration{"app-memory", {"[--files N]", &runAppMemory}};
const BenchRegistration appMemoryLaunchRegistration{
    "app-memory-launch", {"--data-dir DIR (one launch, used by app-memory)", &runAppMemoryLaunch}};
const BenchRegistration sessionMemoryRegistration{"session-memory",
                                                  {"[--rounds R] [--files N]", &runSessionMemory}};
const BenchRegistration sessionMemoryLaunchRegistration{
    "session-memory-launch",
    {"--data-dir DIR [--rounds R] (one session, used by session-memory)", &runSessionMemoryLaunch}};

} // namespace

} // namespace tamrel::bench
